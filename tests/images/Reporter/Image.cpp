// An image for a disk, built as a loader and as a driver. It tells the debug port its file and its options, and
// returns.

#include <Library/DebugLib.h>
#include <Library/DevicePathLib.h>
#include <Library/DriverEntryPoint.h>
#include <Library/ProtocolLib.h>
#include <Protocol/LoadedImage.h>

namespace {

EFI_STATUS Report(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  const auto* Image = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(ImageHandle);
  const auto* Data = Image->LoadOptionsSize != 0 ? static_cast<const CHAR16*>(Image->LoadOptions) : u"";
  // With its length as the precision, an empty text prints as nothing.
  DEBUG(ERRLVL_INFO, "Started %s with %d bytes \"%.*s\"\n",
        FilePathNodeName(*FindNode<FILEPATH_DEVICE_PATH>(Image->FilePath)).get(), Image->LoadOptionsSize, StrLen(Data),
        Data);
  return EFI_SUCCESS;
}

constexpr EFI_IMAGE_ENTRY_POINT CONSTRUCTORS[] = {BootServicesTableInit};
constexpr DRIVER_IMAGE IMAGE{.Constructors = CONSTRUCTORS, .Entry = Report};

}  // namespace

extern "C" EFI_STATUS ReporterEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  return DriverImageEntry(IMAGE, ImageHandle, SystemTable);
}
