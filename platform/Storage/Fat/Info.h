// The information records of files and volumes.
#pragma once

#include "Storage/Fat/Node.h"

namespace Fat {

// Size is the room in Buffer, and becomes the record's size. The room being too small gives EFI_BUFFER_TOO_SMALL.
EFI_STATUS DescribeEntry(const ENTRY& Entry, const GEOMETRY& Geometry, UINTN& Size, void* Buffer);
EFI_STATUS GetInformation(Node& File, const EFI_GUID& Type, UINTN& Size, void* Buffer);

// Sets the size, times and attributes from an EFI_FILE_INFO. Without write access only the attributes may change.
// Another name gives EFI_UNSUPPORTED.
EFI_STATUS SetFileInformation(Node& File, Bytes Record, bool Writable);

}  // namespace Fat
