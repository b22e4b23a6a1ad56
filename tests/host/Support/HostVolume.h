// Files for the host core's boot volume, and images whose code is the test's own.
#pragma once

#include <IndustryStandard/PeImage.h>
#include <Library/DevicePathLib.h>
#include <Pi/FirmwareVolume.h>

#include <functional>
#include <vector>

inline constexpr UINT64 HOST_VOLUME_BASE = 8_MiB;
inline constexpr UINT64 HOST_VOLUME_SIZE = 6_MiB;

// Puts the volume into guest memory, which StartHostCore does first.
void WriteHostVolume();

// Appends a file of one section. A driver runs at the next gDS->Dispatch.
void AddVolumeFile(const EFI_GUID& Name, EFI_FV_FILETYPE FileType, EFI_SECTION_TYPE SectionType, Bytes Data);

DevicePathPtr VolumeFilePath(const EFI_GUID& Name);

using NativeEntry = std::function<EFI_STATUS(EFI_HANDLE Image)>;

// A real PE32+ file, for a buffer, a disk or the volume, whose entry point jumps to Entry.
std::vector<UINT8> NativeImage(NativeEntry Entry, UINT16 Subsystem = IMAGE_SUBSYSTEM_EFI_APPLICATION);
