// Asking the drivers for their health, and doing what they answer.

#include "Halvane/Pages/HealthRecords.h"

#include <Library/DebugLib.h>
#include <Library/UefiLib.h>

#include "Halvane/Pages/SetupPage.h"

namespace Halvane {
namespace {

void Keep(HealthRecords& Records, DRIVER_HEALTH_RECORD Record) {
  const bool Added = Records.Append(std::move(Record));
  ASSERT(Added);
}

// False when the driver does not answer for that controller and child.
bool AddHealthRecord(HealthRecords& Records, DRIVER_HEALTH_RECORD Record) {
  EFI_DRIVER_HEALTH_HII_MESSAGE* MessageList = nullptr;
  if (EFI_ERROR(Record.DriverHealth->GetHealthStatus(Record.DriverHealth, Record.ControllerHandle, Record.ChildHandle,
                                                     &Record.HealthStatus, &MessageList, &Record.FormHiiHandle))) {
    return false;
  }
  Record.MessageList.reset(MessageList);
  Keep(Records, std::move(Record));
  return true;
}

// The protocol does not tell what a driver manages, so it is asked about every handle.
void AddControllers(HealthRecords& Records, EFI_HANDLE Driver, EFI_DRIVER_HEALTH_PROTOCOL* Health) {
  const HandleList Handles = HandleList::All();
  ASSERT_EFI_ERROR(Handles.Status());
  for (EFI_HANDLE Controller : Handles) {
    if (AddHealthRecord(Records, {Driver, Health, Controller})) {
      for (EFI_HANDLE Child : Handles) {
        AddHealthRecord(Records, {Driver, Health, Controller, Child});
      }
    }
  }
}

EFI_STATUS AskDriver(EFI_DRIVER_HEALTH_PROTOCOL* Health, EFI_DRIVER_HEALTH_STATUS& Overall) {
  Overall = EfiDriverHealthStatusHealthy;
  return Health->GetHealthStatus(Health, nullptr, nullptr, &Overall, nullptr, nullptr);
}

EFI_STATUS ReportRepairProgress(UINTN Value, UINTN Limit) {
  if (Limit == 0) {
    ConOutPrint(u"Repair Progress Undefined\n\r");
  } else {
    ConOutPrint(u"Repair Progress = %3d%%\n\r", Value * 100 / Limit);
  }
  return EFI_SUCCESS;
}

// The texts are only looked up: the page that follows a repair shows the messages that hold then.
void FetchHealthMessages(const EFI_DRIVER_HEALTH_HII_MESSAGE* Message) {
  for (; Message != nullptr && Message->HiiHandle != nullptr; ++Message) {
    HealthMessageText(*Message);
  }
}

// Repairs and configures for as long as the driver asks for either, and leaves its last word in Status.
EFI_STATUS WorkOnController(const DRIVER_HEALTH_RECORD& Record, EFI_DRIVER_HEALTH_STATUS& Status) {
  EFI_DRIVER_HEALTH_PROTOCOL* Health = Record.DriverHealth;
  for (EFI_HII_HANDLE Forms = Record.FormHiiHandle;;) {
    if (Status == EfiDriverHealthStatusRepairRequired) {
      RETURN_IF_ERROR(Health->Repair(Health, Record.ControllerHandle, Record.ChildHandle, ReportRepairProgress));
    } else if (Status == EfiDriverHealthStatusConfigurationRequired && Forms != nullptr) {
      RETURN_IF_ERROR(gBrowserProtocol->SendForm(gBrowserProtocol, &Forms, 1, &EFI_HII_DRIVER_HEALTH_FORMSET_GUID, 0,
                                                 nullptr, nullptr));
    } else {
      return EFI_SUCCESS;
    }
    RETURN_IF_ERROR(
        Health->GetHealthStatus(Health, Record.ControllerHandle, Record.ChildHandle, &Status, nullptr, &Forms));
    FetchHealthMessages(Record.MessageList.get());
  }
}

void RepairOneController(const DRIVER_HEALTH_RECORD& Record, bool& RebootRequired) {
  EFI_DRIVER_HEALTH_STATUS Status = Record.HealthStatus;
  if (EFI_ERROR(WorkOnController(Record, Status))) {
    return;
  }
  if (Status == EfiDriverHealthStatusHealthy || Status == EfiDriverHealthStatusFailed) {
    FetchHealthMessages(Record.MessageList.get());
  } else if (Status == EfiDriverHealthStatusRebootRequired) {
    RebootRequired = true;
  } else if (Status == EfiDriverHealthStatusReconnectRequired) {
    if (EFI_ERROR(gBS->DisconnectController(Record.ControllerHandle, nullptr, nullptr))) {
      RebootRequired = true;
    } else {
      gBS->ConnectController(Record.ControllerHandle, nullptr, nullptr, /*Recursive=*/true);
    }
  }
}

}  // namespace

HealthRecords CollectHealthRecords() {
  HealthRecords Records;
  for (const auto [Driver, Health] : HandlesWith<EFI_DRIVER_HEALTH_PROTOCOL>()) {
    EFI_DRIVER_HEALTH_STATUS Overall{};
    const EFI_STATUS Status = AskDriver(Health, Overall);
    // A driver that fails to answer may simply manage nothing, and passes for healthy.
    if (Overall == EfiDriverHealthStatusHealthy) {
      Keep(Records, {Driver, Health});
    } else if (!EFI_ERROR(Status)) {
      AddControllers(Records, Driver, Health);
    }
  }
  return Records;
}

bool AllDriversHealthy() {
  for (const auto [Driver, Health] : HandlesWith<EFI_DRIVER_HEALTH_PROTOCOL>()) {
    EFI_DRIVER_HEALTH_STATUS Overall{};
    if (!EFI_ERROR(AskDriver(Health, Overall)) && Overall != EfiDriverHealthStatusHealthy) {
      return false;
    }
  }
  return true;
}

PoolString HealthMessageText(const EFI_DRIVER_HEALTH_HII_MESSAGE& Message) {
  return Message.HiiHandle != nullptr && Message.StringId != 0 ? HiiStringGet(Message.HiiHandle, Message.StringId)
                                                               : nullptr;
}

void RepairAllControllers(std::span<const DRIVER_HEALTH_RECORD> Records) {
  bool RebootRequired = false;
  for (const DRIVER_HEALTH_RECORD& Record : Records) {
    RepairOneController(Record, RebootRequired);
  }
  if (RebootRequired) {
    gRT->ResetSystem(EfiResetWarm, EFI_SUCCESS, 0, nullptr);
  }
}

}  // namespace Halvane
