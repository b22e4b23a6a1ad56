// Finds a home for the NvVars file, and keeps the file up to date.

#include "PlatformBdsLib/NvVars.h"

#include <Library/DebugLib.h>
#include <Library/DevicePathLib.h>
#include <Library/DxePcdLib.h>
#include <Library/GenericBdsLib/DisplayText.h>
#include <Library/UefiLib.h>
#include <Library/VariableFileLib.h>
#include <Protocol/SimpleFileSystem.h>

#include "PlatformBdsLib/Devices.h"

namespace {

bool mHasNvVarsFileSystem = false;

EFI_STATUS ConnectPciMassStorage(EFI_HANDLE Handle, EFI_PCI_IO_PROTOCOL* /*PciIo*/, const PCI_CONFIG_HEADER& Header) {
  if (Header.Class.BaseClass != PCI_BASE_CLASS_MASS_STORAGE) {
    return EFI_SUCCESS;
  }
  const EFI_DEVICE_PATH_PROTOCOL* Path = DevicePathOfHandle(Handle);
  if (Path == nullptr) {
    return EFI_UNSUPPORTED;
  }
  DEBUG(ERRLVL_INFO, "Found Mass Storage device: %s\n", DevicePathToDisplayText(Path).get());
  return gBS->ConnectController(Handle, nullptr, nullptr, /*Recursive=*/true);
}

void EmuVariablesUpdatedCallback(EFI_EVENT /*Event*/, void* /*Context*/) {
  DEBUG(ERRLVL_INFO, "EmuVariablesUpdatedCallback\n");
  SaveNvVarsToRememberedFs();
}

EFI_STATUS TryNvVarsFileSystem(EFI_HANDLE Handle, EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* /*FileSystem*/) {
  if (mHasNvVarsFileSystem) {
    return EFI_ALREADY_STARTED;
  }
  RETURN_IF_ERROR(AttachNvVarsFileSystem(Handle));
  mHasNvVarsFileSystem = true;

  void* Registration = nullptr;
  EFI_EVENT SaveEvent = ProtocolNotifyEventCreate(&EFI_DEVICE_PATH_PROTOCOL::Guid, TPL_CALLBACK,
                                                  EmuVariablesUpdatedCallback, nullptr, &Registration);
  PcdTokenSet64(PcdVariableSaveEvent, AddressOf(SaveEvent));
  return EFI_SUCCESS;
}

// A variable can only be rewritten with the attributes that it has, and the file may have given it any.
void RepairAttributes(const CHAR16* Name) {
  PoolBuffer Value;
  UINT32 Attributes = 0;
  if (!EFI_ERROR(VariableReadAlloc(Name, &EFI_GLOBAL_VARIABLE_GUID, &Value, &Attributes)) &&
      Attributes != VARIABLE_NV_BS_RT) {
    VariableDelete(Name);
    GlobalVariableWrite(Name, VARIABLE_NV_BS_RT, Value.View());
  }
}

// Without these there is no console or nothing to boot, so the machine could not even be used to repair its file.
void KeepEssentialVariablesWritable() {
  // The file is saved once, at the end.
  const TplGuard HoldSaves{TPL_CALLBACK};
  for (const CHAR16* Name : {CON_IN_VARIABLE, CON_OUT_VARIABLE, ERR_OUT_VARIABLE, BOOT_ORDER_VARIABLE}) {
    RepairAttributes(Name);
  }
}

}  // namespace

void RestoreNvVarsFromDisks() {
  ForEachPciDevice(ConnectPciMassStorage);
  ForEachProtocolInstance<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(TryNvVarsFileSystem);
  KeepEssentialVariablesWritable();
}
