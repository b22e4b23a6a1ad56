// Which paths can boot, and the walks that delete options.

#include "GenericBdsLib/Prune.h"

#include <Library/GenericBdsLib/Boot.h>
#include <Library/GenericBdsLib/Connect.h>
#include <Library/UefiLib.h>
#include <Protocol/BlockIo.h>
#include <Protocol/LoadFile.h>
#include <Protocol/SimpleFileSystem.h>
#include <Protocol/SimpleNetwork.h>

#include "GenericBdsLib/ShortForm.h"

namespace {

// Marks an entry of the order that is to go.
constexpr UINT16 NO_OPTION = 0xFFFF;

PATH_MATCH LocateOrConnect(const EFI_GUID& Protocol, const EFI_DEVICE_PATH_PROTOCOL* DevicePath) {
  if (const PATH_MATCH Found = LocateAlongPath(Protocol, DevicePath)) {
    return Found;
  }
  BdsLibConnectPath(DevicePath);
  return LocateAlongPath(Protocol, DevicePath);
}

// Leaves the interface in the state that it was found in.
bool SenseCable(EFI_SIMPLE_NETWORK_PROTOCOL* Network) {
  if (Network->Mode->State == EfiSimpleNetworkInitialized) {
    UINT32 InterruptStatus = 0;
    Network->GetStatus(Network, &InterruptStatus, nullptr);
    return Network->Mode->MediaPresent != 0;
  }
  if (EFI_ERROR(Network->Start(Network))) {
    return false;
  }
  bool Present = false;
  if (!EFI_ERROR(Network->Initialize(Network, 0, 0))) {
    Present = Network->Mode->MediaPresent != 0;
    Network->Shutdown(Network);
  }
  Network->Stop(Network);
  return Present;
}

// The network interface is on the load-file handle itself or on a controller above it.
bool NetworkMediaPresent(EFI_HANDLE LoadFile) {
  const PATH_MATCH Card = LocateAlongPath<EFI_SIMPLE_NETWORK_PROTOCOL>(DevicePathOfHandle(LoadFile));
  auto* Network = ProtocolOn<EFI_SIMPLE_NETWORK_PROTOCOL>(Card.Handle);
  return Network != nullptr && (Network->Mode->MediaPresentSupported == 0 || SenseCable(Network));
}

bool LiesOnStorage(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, bool CheckMedia) {
  const bool HasDevice = LocateAlongPath<EFI_BLOCK_IO_PROTOCOL>(DevicePath) ||
                         LocateAlongPath<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(DevicePath);
  return HasDevice && (!CheckMedia || BdsLibFindRemovableMediaHandle(DevicePath) != nullptr);
}

bool CanStillBoot(const StoredOption& Option) {
  return Option && (IsLegacyBootPath(Option->DevicePath()) ||
                    BdsLibIsValidEfiBootPath(Option->DevicePath(), /*CheckMedia=*/false));
}

}  // namespace

bool BdsLibIsValidEfiBootPath(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, bool CheckMedia) {
  if (const PATH_MATCH LoadFile = LocateOrConnect(EFI_LOAD_FILE_PROTOCOL::Guid, DevicePath)) {
    return DevicePathIsEnd(LoadFile.Rest) &&
           (!CheckMedia || NetworkMediaPresent(LoadFile.Handle) || LiesOnStorage(DevicePath, CheckMedia));
  }

  // Short forms and named files get the benefit of the doubt: their devices may be back at the next boot.
  const EFI_DEVICE_PATH_PROTOCOL* Last = DevicePathLastNode(DevicePath);
  if (NodeAs<HARDDRIVE_DEVICE_PATH>(DevicePath) != nullptr || FindUsbShortFormNode(DevicePath) != nullptr ||
      NodeAs<FILEPATH_DEVICE_PATH>(Last) != nullptr) {
    return true;
  }
  if (const auto* File = NodeAs<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>(Last)) {
    DevicePathPtr Elsewhere;
    return BdsLibRelocateFvFilePath(DevicePath, File->FvFileName, Elsewhere) == EFI_ALREADY_STARTED;
  }
  return LiesOnStorage(DevicePath, CheckMedia);
}

EFI_STATUS PruneEfiBootOptions() {
  OptionNumbers Order;
  RETURN_IF_ERROR(ReadOptionOrder(BOOT_ORDER_VARIABLE, Order));
  for (UINT16& Number : Order) {
    const OptionName Name = BootOptionName(Number);
    const StoredOption Option{Name};
    if (Option.IsUnreadable()) {
      return EFI_OUT_OF_RESOURCES;
    }
    if (!CanStillBoot(Option)) {
      VariableDelete(Name);
      Number = NO_OPTION;
    }
  }
  Order.RemoveIf([](UINT16 Number) { return Number == NO_OPTION; });
  return WriteOptionOrder(BOOT_ORDER_VARIABLE, Order);
}

EFI_STATUS DeleteBootOptionOfHandle(EFI_HANDLE Handle) {
  const EFI_DEVICE_PATH_PROTOCOL* DevicePath = DevicePathOfHandle(Handle);
  if (DevicePath == nullptr) {
    return EFI_NOT_FOUND;
  }
  OptionNumbers Order;
  RETURN_IF_ERROR(ReadOptionOrder(BOOT_ORDER_VARIABLE, Order));
  bool Found = false;
  for (UINTN Index = 0; Index < Order.size() && !Found;) {
    const StoredOption Option{BootOptionName(Order[Index])};
    if (Option.IsUnreadable()) {
      return EFI_OUT_OF_RESOURCES;
    }
    Found = Option && DevicePathEqual(Option->DevicePath(), DevicePath);
    if (Found || !Option) {
      DeleteBootOptionNumber(Order[Index], Order);
    } else {
      ++Index;
    }
  }
  return WriteOptionOrder(BOOT_ORDER_VARIABLE, Order);
}
