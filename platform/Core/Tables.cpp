// The tables through which the core is called, and the services that work on the tables themselves.
#include "Core/Tables.h"

#include <Guid/EventGroup.h>
#include <Library/MathLib.h>
#include <Library/ServiceTables.h>

#include "Core/Connect.h"
#include "Core/Delays.h"
#include "Core/Events.h"
#include "Core/Images.h"
#include "Core/Locate.h"
#include "Core/Openings.h"
#include "Core/Pages.h"
#include "Core/Pool.h"
#include "Core/Volumes.h"

namespace Core {
namespace {

constexpr CHAR16 FIRMWARE_VENDOR[] = u"Quarvel";
constexpr UINT32 FIRMWARE_REVISION = 1 << 16;
constexpr UINTN MAX_CONFIGURATION_TABLES = 64;

// All that an operating system still reaches from the system table once the core is gone.
struct RUNTIME_TABLES {
  EFI_SYSTEM_TABLE System;
  EFI_RUNTIME_SERVICES Services;
  EFI_CONFIGURATION_TABLE Configuration[MAX_CONFIGURATION_TABLES];
  CHAR16 Vendor[std::size(FIRMWARE_VENDOR)];
};

EFI_STATUS InstallConfigurationTable(const EFI_GUID* Guid, void* Table) {
  if (Guid == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const TplLock Lock{TPL_NOTIFY};
  UINTN& Count = gST->NumberOfTableEntries;
  EFI_CONFIGURATION_TABLE* End = gST->ConfigurationTable + Count;
  auto* Entry = std::ranges::find(gST->ConfigurationTable, End, *Guid, &EFI_CONFIGURATION_TABLE::VendorGuid);
  if (Table == nullptr) {
    if (Entry == End) {
      return EFI_NOT_FOUND;
    }
    std::copy(Entry + 1, End, Entry);
    --Count;
  } else {
    if (Entry == End && Count == MAX_CONFIGURATION_TABLES) {
      return EFI_OUT_OF_RESOURCES;
    }
    Count += Entry == End ? 1 : 0;
    *Entry = {*Guid, Table};
  }
  TableChecksumUpdate(gST->Hdr);
  SignalGroup(*Guid);
  return EFI_SUCCESS;
}

EFI_STATUS ExitBootServices(EFI_HANDLE /*Image*/, UINTN MapKey) {
  if (MapKey != MemoryMapKey()) {
    return EFI_INVALID_PARAMETER;
  }
  StopTimers();
  SignalGroup(EFI_EVENT_GROUP_EXIT_BOOT_SERVICES);

  gST->ConsoleInHandle = gST->ConsoleOutHandle = gST->StandardErrorHandle = nullptr;
  gST->ConIn = nullptr;
  gST->ConOut = gST->StdErr = nullptr;
  gST->BootServices = nullptr;
  TableChecksumUpdate(gST->Hdr);
  // Never restored: from here on the interrupts are the operating system's to enable.
  RaiseTpl(TPL_HIGH_LEVEL);
  return EFI_SUCCESS;
}

EFI_STATUS CalculateCrc32(const void* Data, UINTN Size, UINT32* Result) {
  if (Data == nullptr || Size == 0 || Result == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Result = Crc32(BytesAt(Data, Size));
  return EFI_SUCCESS;
}

// There is no map of the address space besides the memory map, so only RAM can be added.
EFI_STATUS AddMemorySpace(EFI_GCD_MEMORY_TYPE Type, EFI_PHYSICAL_ADDRESS Base, UINT64 Length, UINT64 /*Capabilities*/) {
  return Type == EfiGcdMemoryTypeSystemMemory ? AddFreePages(Base, Length) : EFI_UNSUPPORTED;
}

constinit EFI_BOOT_SERVICES mBootServices{
    .Hdr = {EFI_BOOT_SERVICES_SIGNATURE, EFI_UEFI_REVISION, sizeof(EFI_BOOT_SERVICES)},
    .RaiseTPL = RaiseTpl,
    .RestoreTPL = RestoreTpl,
    .AllocatePages = AllocatePages,
    .FreePages = FreePages,
    .GetMemoryMap = GetMemoryMap,
    .AllocatePool = AllocatePool,
    .FreePool = FreePool,
    .CreateEvent = CreateEvent,
    .SetTimer = SetTimer,
    .WaitForEvent = WaitForEvent,
    .SignalEvent = SignalEvent,
    .CloseEvent = CloseEvent,
    .CheckEvent = CheckEvent,
    .InstallProtocolInterface = InstallProtocolInterface,
    .ReinstallProtocolInterface = ReinstallProtocolInterface,
    .UninstallProtocolInterface = UninstallProtocolInterface,
    .HandleProtocol = HandleProtocol,
    .RegisterProtocolNotify = RegisterProtocolNotify,
    .LocateHandle = LocateHandle,
    .LocateDevicePath = LocateDevicePath,
    .InstallConfigurationTable = InstallConfigurationTable,
    .LoadImage = LoadImage,
    .StartImage = StartImage,
    .Exit = Exit,
    .UnloadImage = UnloadImage,
    .ExitBootServices = ExitBootServices,
    .GetNextMonotonicCount = Unsupported,
    .Stall = Stall,
    .SetWatchdogTimer = SetWatchdogTimer,
    .ConnectController = ConnectController,
    .DisconnectController = DisconnectController,
    .OpenProtocol = OpenProtocol,
    .CloseProtocol = CloseProtocol,
    .OpenProtocolInformation = OpenProtocolInformation,
    .ProtocolsPerHandle = ProtocolsPerHandle,
    .LocateHandleBuffer = LocateHandleBuffer,
    .LocateProtocol = LocateProtocol,
    .InstallMultipleProtocolInterfaces = InstallMultipleProtocolInterfaces,
    .UninstallMultipleProtocolInterfaces = UninstallMultipleProtocolInterfaces,
    .CalculateCrc32 = CalculateCrc32,
    .CopyMem = [](void* Destination, const void* Source, UINTN Length) { CopyMem(Destination, Source, Length); },
    .SetMem = [](void* Buffer, UINTN Size, UINT8 Value) { SetMem(Buffer, Size, Value); },
    .CreateEventEx = CreateEventEx,
};

constinit EFI_DXE_SERVICES mDxeServices{
    .Hdr = {EFI_DXE_SERVICES_SIGNATURE, EFI_DXE_SERVICES_REVISION, sizeof(EFI_DXE_SERVICES)},
    .AddMemorySpace = AddMemorySpace,
    .AllocateMemorySpace = Unsupported,
    .FreeMemorySpace = Unsupported,
    .RemoveMemorySpace = Unsupported,
    .GetMemorySpaceDescriptor = Unsupported,
    .SetMemorySpaceAttributes = Unsupported,
    .GetMemorySpaceMap = Unsupported,
    .AddIoSpace = Unsupported,
    .AllocateIoSpace = Unsupported,
    .FreeIoSpace = Unsupported,
    .RemoveIoSpace = Unsupported,
    .GetIoSpaceDescriptor = Unsupported,
    .GetIoSpaceMap = Unsupported,
    .Dispatch = Dispatch,
    .Schedule = Unsupported,
    .Trust = Unsupported,
    .ProcessFirmwareVolume = Unsupported,
};

}  // namespace

void PublishBootServices() {
  gBS = &mBootServices;
  TableChecksumUpdate(gBS->Hdr);
}

EFI_STATUS PublishSystemTable() {
  auto* Tables = static_cast<RUNTIME_TABLES*>(PoolAllocateRuntime(sizeof(RUNTIME_TABLES)));
  if (Tables == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  std::ranges::copy(FIRMWARE_VENDOR, Tables->Vendor);
  Tables->Services = {.Hdr = {EFI_RUNTIME_SERVICES_SIGNATURE, EFI_UEFI_REVISION, sizeof(EFI_RUNTIME_SERVICES)}};
  Tables->System = {
      .Hdr = {EFI_SYSTEM_TABLE_SIGNATURE, EFI_UEFI_REVISION, sizeof(EFI_SYSTEM_TABLE)},
      .FirmwareVendor = Tables->Vendor,
      .FirmwareRevision = FIRMWARE_REVISION,
      .RuntimeServices = &Tables->Services,
      .BootServices = gBS,
      .ConfigurationTable = Tables->Configuration,
  };
  gST = &Tables->System;
  gRT = &Tables->Services;
  gDS = &mDxeServices;
  TableChecksumUpdate(gDS->Hdr);
  return InstallConfigurationTable(&EFI_DXE_SERVICES::Guid, gDS);
}

}  // namespace Core
