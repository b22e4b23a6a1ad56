// Reading a section of a file from the firmware volumes that the core exposes.
#pragma once

#include <Library/ServiceTables.h>

// The handle of the volume that the image came from.
EFI_HANDLE ImageDeviceHandleGet(EFI_HANDLE ImageHandle);

// The section comes in pool memory that the caller frees. A PE32 section stands in for a missing TE section.
EFI_STATUS FvSectionRead(EFI_HANDLE FvHandle, const EFI_GUID* NameGuid, UINT8 SectionType, UINTN SectionInstance,
                         void** Buffer, UINTN* Size);

// Tries this image's own volume first, then all others.
EFI_STATUS AnyFvSectionRead(const EFI_GUID* NameGuid, UINT8 SectionType, UINTN SectionInstance, void** Buffer,
                            UINTN* Size);
