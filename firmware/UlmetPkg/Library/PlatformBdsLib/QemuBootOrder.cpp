// Matches the lines of QEMU's "bootorder" file with the boot options.

#include "PlatformBdsLib/QemuBootOrder.h"

#include <Library/DebugLib.h>
#include <Library/FwCfgLib.h>
#include <Library/GenericBdsLib/OptionRecord.h>
#include <Library/ProtocolLib.h>
#include <Protocol/DevicePathToText.h>

#include "PlatformBdsLib/OfwPath.h"

namespace {

using BOOT_NUMBER_LIST = OptionNumbers;

constexpr UINTN TRANSLATION_CAPACITY = 256;

EFI_STATUS ReadBootOrderFile(PoolBuffer& File) {
  UINT32 Item = 0;
  UINTN Size = 0;
  RETURN_IF_ERROR(FwCfgLookupFile("bootorder", &Item, &Size));
  if (Size == 0) {
    return EFI_NOT_FOUND;
  }
  File = PoolBuffer{Size};
  if (!File) {
    return EFI_OUT_OF_RESOURCES;
  }
  FwCfgSelect(static_cast<UINT16>(Item));
  FwCfgRead(Size, File.Data());
  return File.View().back() == 0 ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

// The option's text may go on behind the translation, with a partition or a file.
bool Match(std::u16string_view Translated, const EFI_DEVICE_PATH_PROTOCOL* DevicePath,
           const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL& DevPathToText) {
  const PoolString Text{
      DevPathToText.ConvertDevicePathToText(DevicePath, /*DisplayOnly=*/false, /*AllowShortcuts=*/false)};
  if (!Text) {
    return false;
  }
  const bool Matches = StrCompareN(Text.get(), Translated.data(), Translated.size()) == 0;
  DEBUG(ERRLVL_VERBOSE, "%a: against \"%s\": %a\n", __func__, Text.get(), Matches ? "match" : "no match");
  return Matches;
}

EFI_STATUS OrderListAppend(BOOT_NUMBER_LIST& BootOrder, UINT16 OptionNumber) {
  return BootOrder.Append(OptionNumber) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS CollectMatchingOptions(const CHAR8* Cursor, const LIST_NODE& BootOptionList,
                                  const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL& DevPathToText, BOOT_NUMBER_LIST& BootOrder) {
  for (;;) {
    CHAR16 Translated[TRANSLATION_CAPACITY];
    UINTN Length = TRANSLATION_CAPACITY;
    const EFI_STATUS Status = TranslateOfwPath(Cursor, Translated, Length);
    if (Status == EFI_UNSUPPORTED || Status == EFI_BUFFER_TOO_SMALL) {
      continue;
    }
    if (EFI_ERROR(Status)) {
      return Status == EFI_NOT_FOUND && !BootOrder.empty() ? EFI_SUCCESS : Status;
    }
    for (const BDS_OPTION_RECORD& Option : OptionsOf(BootOptionList)) {
      if (Option.IsActive() && Match({Translated, Length}, Option.DevicePath.get(), DevPathToText)) {
        RETURN_IF_ERROR(OrderListAppend(BootOrder, Option.LoadOptionNumber));
        break;
      }
    }
  }
}

}  // namespace

EFI_STATUS SetBootOrderFromQemu(const LIST_NODE& BootOptionList) {
  const auto* DevPathToText = LocateProtocol<EFI_DEVICE_PATH_TO_TEXT_PROTOCOL>();
  if (DevPathToText == nullptr) {
    return EFI_NOT_FOUND;
  }
  PoolBuffer File;
  RETURN_IF_ERROR(ReadBootOrderFile(File));
  DEBUG(ERRLVL_VERBOSE, "%a: FwCfg:\n", __func__);
  DEBUG(ERRLVL_VERBOSE, "%a\n", File.Text());
  DEBUG(ERRLVL_VERBOSE, "%a: FwCfg: <end>\n", __func__);

  BOOT_NUMBER_LIST BootOrder;
  RETURN_IF_ERROR(CollectMatchingOptions(File.Text(), BootOptionList, *DevPathToText, BootOrder));
  const EFI_STATUS Status = WriteOptionOrder(BOOT_ORDER_VARIABLE, BootOrder);
  DEBUG(ERRLVL_INFO, "%a: setting BootOrder: %a\n", __func__, EFI_ERROR(Status) ? "error" : "success");
  return Status;
}
