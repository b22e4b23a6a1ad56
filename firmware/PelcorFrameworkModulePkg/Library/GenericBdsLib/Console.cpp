// Editing the console variables, connecting their devices, and binding those into the system table.

#include <Library/DebugLib.h>
#include <Library/GenericBdsLib/Connect.h>
#include <Library/GenericBdsLib/Console.h>
#include <Library/GenericBdsLib/Variables.h>
#include <Library/PerformanceLib.h>
#include <Library/ProtocolLib.h>
#include <Protocol/SimpleTextInput.h>

namespace {

bool ConnectConsoleInstance(const CHAR16* ConVarName, const EFI_DEVICE_PATH_PROTOCOL* Instance, bool DispatchAllowed) {
  if (IsUsbShortFormNode(Instance)) {
    return !EFI_ERROR(ConnectUsbHostsForShortForm(USB_HOST_ANY, Instance));
  }
  if (EFI_ERROR(ConnectDevicePathWorker(Instance, DispatchAllowed))) {
    BdsLibEditConsoleVariable(ConVarName, nullptr, Instance);
    return false;
  }
  return true;
}

EFI_HANDLE FirstConsoleOf(const CHAR16* VarName, const EFI_GUID& ConsoleGuid) {
  const DevicePathPtr Devices = ReadConsoleVariable(VarName);
  for (const EFI_DEVICE_PATH_PROTOCOL* Instance : InstancesOf(Devices.get())) {
    if (const PATH_MATCH Console = LocateAlongPath(ConsoleGuid, Instance)) {
      return Console.Handle;
    }
  }
  return nullptr;
}

// Leaves a console that still works as it is. Says whether the two fields changed.
template <typename Protocol>
bool BindSystemTableConsole(const CHAR16* VarName, EFI_HANDLE& ConsoleHandle, Protocol*& Interface) {
  if (Interface != nullptr && ProtocolOn<Protocol>(ConsoleHandle) == Interface) {
    return false;
  }
  EFI_HANDLE Found = FirstConsoleOf(VarName, Protocol::Guid);
  if (Found == nullptr) {
    return false;
  }
  ConsoleHandle = Found;
  Interface = ProtocolOn<Protocol>(Found);
  if constexpr (std::is_same_v<Protocol, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>) {
    if (constexpr INT32 NO_MODE_YET = -1; Interface->Mode->Mode == NO_MODE_YET) {
      Interface->SetMode(Interface, 0);
    }
  }
  return true;
}

}  // namespace

bool ConsoleVariableIsNonVolatile(const CHAR16* ConVarName) {
  ASSERT(ConVarName != nullptr);
  constexpr CHAR16 SUFFIX[] = u"Dev";
  constexpr UINTN SUFFIX_LENGTH = std::size(SUFFIX) - 1;
  const UINTN Length = StrLen(ConVarName);
  return Length <= SUFFIX_LENGTH || StrCompare(ConVarName + Length - SUFFIX_LENGTH, SUFFIX) != 0;
}

DevicePathPtr ReadConsoleVariable(const CHAR16* ConVarName) {
  PoolBuffer Value = BdsLibReadVariable(ConVarName);
  if (Value && DevicePathFromBytes(Value.View()) == nullptr) {
    VariableDelete(ConVarName);
    return nullptr;
  }
  return Value.Take<EFI_DEVICE_PATH_PROTOCOL>();
}

EFI_STATUS BdsLibEditConsoleVariable(const CHAR16* ConVarName, const EFI_DEVICE_PATH_PROTOCOL* Customized,
                                     const EFI_DEVICE_PATH_PROTOCOL* Exclusive) {
  if (Customized == Exclusive) {
    return EFI_UNSUPPORTED;
  }
  DevicePathPtr Devices = BdsLibRemoveMatchingInstances(ReadConsoleVariable(ConVarName).get(), Exclusive);
  if (Customized != nullptr && !BdsLibHasInstance(Devices.get(), Customized)) {
    Devices = DevicePathAppendInstance(BdsLibRemoveMatchingInstances(Devices.get(), Customized).get(), Customized);
    if (!Devices) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  const UINT32 Attributes = ConsoleVariableIsNonVolatile(ConVarName) ? VARIABLE_NV_BS_RT : VARIABLE_BS_RT;
  const EFI_STATUS Status = GlobalVariableWrite(ConVarName, Attributes, DevicePathBytes(Devices.get()));
  return !Devices && Status == EFI_NOT_FOUND ? EFI_SUCCESS : Status;
}

EFI_STATUS ConnectConsoleVariableWorker(const CHAR16* ConVarName, bool DispatchAllowed) {
  const DevicePathPtr Devices = ReadConsoleVariable(ConVarName);
  if (!Devices) {
    return EFI_UNSUPPORTED;
  }
  bool AnyExists = false;
  for (const EFI_DEVICE_PATH_PROTOCOL* Instance : InstancesOf(Devices.get())) {
    AnyExists |= ConnectConsoleInstance(ConVarName, Instance, DispatchAllowed);
  }
  return AnyExists ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS BdsLibConnectDefaultConsoles() {
  RETURN_IF_ERROR(BdsLibConnectConsolePaths(CON_OUT_VARIABLE));
  PerfMarkStart("ConOut", "BDS");
  PerfMarkEnd("ConOut", "BDS");
  BdsLibConnectConsolePaths(CON_IN_VARIABLE);
  BdsLibConnectConsolePaths(ERR_OUT_VARIABLE);

  bool Changed = BindSystemTableConsole(CON_IN_VARIABLE, gST->ConsoleInHandle, gST->ConIn);
  Changed |= BindSystemTableConsole(CON_OUT_VARIABLE, gST->ConsoleOutHandle, gST->ConOut);
  Changed |= BindSystemTableConsole(ERR_OUT_VARIABLE, gST->StandardErrorHandle, gST->StdErr);
  if (Changed) {
    TableChecksumUpdate(gST->Hdr);
  }
  return EFI_SUCCESS;
}

EFI_STATUS BdsLibOutputStringList(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* ConOut,
                                  std::initializer_list<const CHAR16*> Strings) {
  EFI_STATUS Status = EFI_SUCCESS;
  for (const CHAR16* String : Strings) {
    if (String == nullptr || EFI_ERROR(Status)) {
      break;
    }
    Status = ConOut->OutputString(ConOut, String);
  }
  return Status;
}
