// The variable services, over one store that outlasts a reset and one that does not.
#pragma once

#include <Base.h>

namespace Runtime {

// What the pre-memory phase reserves at the address in PcdReservedVariableStore.
inline constexpr UINTN NON_VOLATILE_STORE_SIZE = 128_KiB;
inline constexpr UINTN VOLATILE_STORE_SIZE = 64_KiB;
// Of a name and its value together.
inline constexpr UINTN MAX_VARIABLE_SIZE = 32_KiB;

EFI_STATUS OpenVariableStores();
void MoveVariableStores(void* (*NewAddressOf)(void* Address));

EFI_STATUS GetVariable(const CHAR16* Name, const EFI_GUID* Vendor, UINT32* Attributes, UINTN* DataSize, void* Data);
EFI_STATUS GetNextVariableName(UINTN* NameSize, CHAR16* Name, EFI_GUID* Vendor);
EFI_STATUS SetVariable(const CHAR16* Name, const EFI_GUID* Vendor, UINT32 Attributes, UINTN DataSize, const void* Data);
EFI_STATUS QueryVariableInfo(UINT32 Attributes, UINT64* MaximumStorageSize, UINT64* RemainingStorageSize,
                             UINT64* MaximumVariableSize);

}  // namespace Runtime
