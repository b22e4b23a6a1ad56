// Starting the images that boot and driver options name.
#pragma once

#include <Library/GenericBdsLib/OptionRecord.h>
#include <Pi/BootMode.h>
#include <Pi/StatusCode.h>

inline FIXED EFI_STATUS_CODE_VALUE PcdOsLoaderLoadProgressCode = 0x0305'8000;
inline FIXED EFI_STATUS_CODE_VALUE PcdOsLoaderStartProgressCode = 0x0305'8001;

// Whether a changed plan of memory types resets the system at once.
inline FIXED bool PcdWarmResetOnTypeChange = false;

EFI_STATUS BdsLibBootModeGet(EFI_BOOT_MODE* BootMode);

// Whether the path names a device of the legacy BIOS.
inline bool IsLegacyBootPath(const EFI_DEVICE_PATH_PROTOCOL* DevicePath) {
  return DevicePath->Kind() == BBS_BBS_DEVICE_PATH::Kind;
}

// Connects the option's path, unless that lies with the legacy BIOS.
void ConnectBootOption(const BDS_OPTION_RECORD& Option);

// Returns the image's status when it comes back, or the reason why none could be loaded. The caller frees ExitData.
// The record of a shell option that names the wrong volume gets the right path.
EFI_STATUS BdsLibBootOption(BDS_OPTION_RECORD& Option, UINTN* ExitDataSize, CHAR16** ExitData);

// The records must stay, since a driver keeps pointing at its load options.
void BdsLibStartDriverOptions(const LIST_NODE& DriverOptionList);

// Tells the platform, if it wants to know, that no logo is on the screen any more.
void ReportLogoGone();
