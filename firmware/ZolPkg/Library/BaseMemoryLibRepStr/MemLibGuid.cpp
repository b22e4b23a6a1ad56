// GUIDs behind pointers, handled as two unaligned halves.

#include <Library/BaseMemoryLib.h>
#include <Library/DebugLib.h>
#include <Library/MathLib.h>

EFI_GUID* GuidCopy(EFI_GUID* DestinationGuid, const EFI_GUID* SourceGuid) {
  UnalignedWrite64(DestinationGuid, UnalignedRead64(SourceGuid));
  UnalignedWrite64(DestinationGuid->Data4, UnalignedRead64(SourceGuid->Data4));
  return DestinationGuid;
}

bool GuidEqual(const EFI_GUID* Guid1, const EFI_GUID* Guid2) {
  return UnalignedRead64(Guid1) == UnalignedRead64(Guid2) &&
         UnalignedRead64(Guid1->Data4) == UnalignedRead64(Guid2->Data4);
}

const EFI_GUID* GuidFindInBuffer(const void* Buffer, UINTN Length, const EFI_GUID* Guid) {
  ASSERT(AddressOf(Buffer) % sizeof(Guid->Data1) == 0, "((UINTN)Buffer & (sizeof (Guid->Data1) - 1)) == 0");
  ASSERT(Length <= MAX_UINTN - AddressOf(Buffer) + 1, "Length <= (0xFFFFFFFFFFFFFFFFULL - (UINTN)Buffer + 1)");
  ASSERT(Length % sizeof(EFI_GUID) == 0, "(Length & (sizeof (*GuidPtr) - 1)) == 0");
  for (const EFI_GUID& Candidate : std::span{static_cast<const EFI_GUID*>(Buffer), Length / sizeof(EFI_GUID)}) {
    if (GuidEqual(&Candidate, Guid)) {
      return &Candidate;
    }
  }
  return nullptr;
}
