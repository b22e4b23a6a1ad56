// Reading a variable into memory of its own size, and writing or deleting one.
#pragma once

#include <Guid/GlobalVariable.h>
#include <Library/PoolBuffer.h>
#include <Library/ServiceTables.h>

// On a failure, such as not-found, the value is left without a block.
EFI_STATUS VariableReadAlloc(const CHAR16* Name, const EFI_GUID* Guid, PoolBuffer* Value, UINT32* Attributes = nullptr);
EFI_STATUS GlobalVariableReadAlloc(const CHAR16* Name, PoolBuffer* Value);

// For callers to whom every failure means absent: `if (const PoolBuffer Order = VariableRead(BOOT_ORDER_VARIABLE))`.
PoolBuffer VariableRead(const CHAR16* Name, const EFI_GUID& Guid = EFI_GLOBAL_VARIABLE_GUID);

// An empty value deletes the variable.
EFI_STATUS VariableWrite(const CHAR16* Name, const EFI_GUID& Guid, UINT32 Attributes, Bytes Value);
EFI_STATUS GlobalVariableWrite(const CHAR16* Name, UINT32 Attributes, Bytes Value);

// Deletes it whatever its attributes; not-found when it does not exist.
EFI_STATUS VariableDelete(const CHAR16* Name, const EFI_GUID& Guid = EFI_GLOBAL_VARIABLE_GUID);

// A walk over the names of all variables: `for (VariableNames Each; Each.Next() == EFI_SUCCESS;)`.
class VariableNames {
 public:
  // Moves to the first or the next variable. Not-found after the last.
  EFI_STATUS Next();

  [[nodiscard]] const CHAR16* Name() const { return Text.data(); }
  [[nodiscard]] const EFI_GUID& Guid() const { return Vendor; }

 private:
  PoolVector<CHAR16> Text;
  EFI_GUID Vendor{};
};
