// Finding and loading the image of a boot option: on a file system, by its default name, or in a firmware volume.
#pragma once

#include <IndustryStandard/PeImage.h>
#include <Library/DevicePathLib.h>

// What a device boots when its option names no file.
inline constexpr CHAR16 DEFAULT_BOOT_FILE[] = u"\\EFI\\BOOT\\BOOTX64.EFI";

inline constexpr CHAR16 SHELL_DESCRIPTION[] = u"EFI Internal Shell";

// Load-error when the file is no PE32 or PE32+ image. The two forms agree in the machine and the subsystem.
EFI_STATUS BdsLibReadImageHeaders(EFI_HANDLE Device, const CHAR16* FileName, IMAGE_DOS_HEADER& DosHeader,
                                  IMAGE_NT_HEADERS64& PeHeader);

// Whether the file system's default file is an application for this machine.
bool HasDefaultBootFile(EFI_HANDLE FileSystem);

// Connects the device, and gives the first file system on it that has such a file, or null.
EFI_HANDLE BdsLibFindRemovableMediaHandle(const EFI_DEVICE_PATH_PROTOCOL* DevicePath);

struct LOAD_RESULT {
  EFI_STATUS Status = EFI_NOT_FOUND;
  EFI_HANDLE Image = nullptr;

  explicit operator bool() const { return !EFI_ERROR(Status); }
};

// Loads the file or, when that is null or fails, the default file of the device. The status is the last attempt's.
LOAD_RESULT LoadBootImage(const EFI_DEVICE_PATH_PROTOCOL* File, const EFI_DEVICE_PATH_PROTOCOL* Device);

bool VolumeHoldsFile(EFI_HANDLE Volume, const EFI_GUID& FileGuid);
DevicePathPtr DevicePathForVolumeFile(EFI_HANDLE Volume, const EFI_GUID& FileGuid);

// For a path to that file in a volume that does not hold it, gives the path in one that does. Already-started when the
// path is right as it is, unsupported when it does not name that file, and not-found when no volume holds it.
EFI_STATUS BdsLibRelocateFvFilePath(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, const EFI_GUID& FileGuid,
                                    DevicePathPtr& Relocated);
