// Byte-level memory operations and GUID helpers. Lengths are in bytes, and each routine returns its destination.
#pragma once

#include <Base.h>

void* ClearMem(void* Buffer, UINTN Length);
void* SetMem(void* Buffer, UINTN Length, UINT8 Value);
void* FillMem16(void* Buffer, UINTN Length, UINT16 Value);
void* FillMem32(void* Buffer, UINTN Length, UINT32 Value);

// The ranges may overlap.
void* CopyMem(void* DestinationBuffer, const void* SourceBuffer, UINTN Length);

// The first unequal destination byte less the source byte, or 0. Nothing behind that byte is read, so one of the
// buffers may be shorter than Length as long as it differs before its end.
INTN DiffMem(const void* DestinationBuffer, const void* SourceBuffer, UINTN Length);

// Both ranges are read whole, a word at a time where they are long enough.
bool BytesEqual(Bytes Left, Bytes Right);

EFI_GUID* GuidCopy(EFI_GUID* DestinationGuid, const EFI_GUID* SourceGuid);
bool GuidEqual(const EFI_GUID* Guid1, const EFI_GUID* Guid2);

// Searches an array of GUIDs that is 4-byte aligned. Null when Guid is not in it.
const EFI_GUID* GuidFindInBuffer(const void* Buffer, UINTN Length, const EFI_GUID* Guid);
