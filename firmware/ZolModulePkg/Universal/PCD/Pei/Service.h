// Access to the database. A token number is a local one, from 1 on, unless a GUID goes with it.
#pragma once

#include "Pei/Database.h"

namespace Dorvash {

inline constexpr UINTN NO_TOKEN = 0;

void PcdDatabaseBuild();

// The HOB list moves, so the database is looked for at every use.
UINT8* PcdDatabaseLocate();

template <typename T>
T* DatabaseAt(UINTN Offset) {
  return reinterpret_cast<T*>(PcdDatabaseLocate() + Offset);
}

inline UINTN NonExTokenCount() {
  return PcdDatabaseLayout.LocalTokenCount - PcdDatabaseLayout.ExTokenCount;
}

inline std::span<const EX_TOKEN_MAP_ENTRY> ExTokenMap() {
  return {DatabaseAt<EX_TOKEN_MAP_ENTRY>(PcdDatabaseLayout.ExTokenMap), PcdDatabaseLayout.ExTokenCount};
}

inline const EFI_GUID* TokenSpaceGuid(UINTN GuidIndex) {
  return DatabaseAt<EFI_GUID>(PcdDatabaseLayout.TokenSpaceGuids) + GuidIndex;
}

// NO_TOKEN when the database does not have it.
UINTN ExTokenToLocalToken(const EFI_GUID* Guid, UINTN TokenNumber);

// 0 for NO_TOKEN.
UINTN PeiPcdGetSize(UINTN TokenNumber);

// GetSize is the size that the caller will read, or 0 for any. Null for NO_TOKEN.
void* TokenValueAddress(UINTN TokenNumber, UINTN GetSize);

// When a buffer is too large, *Size becomes the largest that fits.
EFI_STATUS TokenValueStore(UINTN TokenNumber, const void* Data, UINTN* Size, bool PointerType);
EFI_STATUS ExTokenValueStore(const EFI_GUID* Guid, UINTN TokenNumber, const void* Data, UINTN* Size, bool PointerType);

// Guid may be null.
EFI_STATUS SetCallbackSlotUpdate(const EFI_GUID* Guid, UINTN TokenNumber, EFI_PEI_PCD_PPI_CALLBACK Callback,
                                 bool Register);

}  // namespace Dorvash
