// Variables as bytes. An image is a row of packed records, with no header, padding or checksum:
//
//   UINT32 NameSize, CHAR16 Name[] (with its terminator), EFI_GUID VendorGuid, UINT32 Attributes, UINT32 DataSize, Data
#pragma once

#include <Library/MemoryAllocationLib.h>

struct SERIALIZED_VARS_INSTANCE {
  static constexpr UINT32 SIGNATURE = Signature32("SVAR");

  UINT32 Signature = SIGNATURE;
  PoolPtr<UINT8[]> Buffer;
  UINTN BufferSize = 0;
  UINTN DataSize = 0;
};

// A failure ends the walk. The arguments last only as long as the call.
using VARIABLE_RECORD_CALLBACK = EFI_STATUS (*)(void* Context, const CHAR16* Name, const EFI_GUID* VendorGuid,
                                                UINT32 Attributes, UINTN DataSize, const void* Data);

EFI_STATUS VarImageFree(SERIALIZED_VARS_INSTANCE* Image);

struct VarImageDeleter {
  void operator()(SERIALIZED_VARS_INSTANCE* Image) const { VarImageFree(Image); }
};

using VarImagePtr = std::unique_ptr<SERIALIZED_VARS_INSTANCE, VarImageDeleter>;

EFI_STATUS VarImageNew(VarImagePtr& Image);

// EFI_INVALID_PARAMETER, and no image, unless well-formed records fill the buffer exactly.
EFI_STATUS VarImageFromBuffer(VarImagePtr& Image, const void* Buffer, UINTN Size);

EFI_STATUS VarImageAdd(SERIALIZED_VARS_INSTANCE* Image, const CHAR16* Name, const EFI_GUID* VendorGuid,
                       UINT32 Attributes, UINTN DataSize, const void* Data);

// EFI_BUFFER_TOO_SMALL comes with the size that is needed.
EFI_STATUS VarImageToBuffer(const SERIALIZED_VARS_INSTANCE* Image, void* Buffer, UINTN* Size);

// Sets every variable of the image, also behind one that is refused, and returns the first failure.
EFI_STATUS VarImageApply(const SERIALIZED_VARS_INSTANCE* Image);

EFI_STATUS ForEachImageVariable(const SERIALIZED_VARS_INSTANCE* Image, VARIABLE_RECORD_CALLBACK Callback,
                                void* Context);
EFI_STATUS ForEachSystemVariable(VARIABLE_RECORD_CALLBACK Callback, void* Context);
