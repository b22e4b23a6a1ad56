// Reading, writing and deleting variables.
#include <Library/DebugLib.h>
#include <Library/VariableLib.h>

EFI_STATUS VariableReadAlloc(const CHAR16* Name, const EFI_GUID* Guid, PoolBuffer* Value, UINT32* Attributes) {
  ASSERT(Name != nullptr && Guid != nullptr && Value != nullptr);
  // Running out of pool for the copy is the caller's to report, as out-of-resources.
  return Value->Fill([&](UINTN* Size, void* Data) { return gRT->GetVariable(Name, Guid, Attributes, Size, Data); });
}

EFI_STATUS GlobalVariableReadAlloc(const CHAR16* Name, PoolBuffer* Value) {
  return VariableReadAlloc(Name, &EFI_GLOBAL_VARIABLE_GUID, Value);
}

PoolBuffer VariableRead(const CHAR16* Name, const EFI_GUID& Guid) {
  PoolBuffer Value;
  VariableReadAlloc(Name, &Guid, &Value);
  return Value;
}

EFI_STATUS VariableWrite(const CHAR16* Name, const EFI_GUID& Guid, UINT32 Attributes, Bytes Value) {
  return gRT->SetVariable(Name, &Guid, Attributes, Value.size(), Value.data());
}

EFI_STATUS GlobalVariableWrite(const CHAR16* Name, UINT32 Attributes, Bytes Value) {
  return VariableWrite(Name, EFI_GLOBAL_VARIABLE_GUID, Attributes, Value);
}

EFI_STATUS VariableDelete(const CHAR16* Name, const EFI_GUID& Guid) {
  return VariableWrite(Name, Guid, 0, {});
}

EFI_STATUS VariableNames::Next() {
  // The buffer holds the previous name, which is empty at the start, and keeps it while it grows.
  for (UINTN Size = std::max(Text.size(), UINTN{1}) * sizeof(CHAR16);;) {
    if (!Text.Resize(AlignUp(Size, sizeof(CHAR16)) / sizeof(CHAR16))) {
      return EFI_OUT_OF_RESOURCES;
    }
    if (const EFI_STATUS Status = gRT->GetNextVariableName(&Size, Text.data(), &Vendor);
        Status != EFI_BUFFER_TOO_SMALL) {
      return Status;
    }
  }
}
