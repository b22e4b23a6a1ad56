// Reading, writing and deleting variables.
#include <Library/DebugLib.h>
#include <Library/VariableLib.h>

EFI_STATUS VariableReadAlloc(const CHAR16* Name, const EFI_GUID* Guid, PoolBuffer* Value, UINT32* Attributes) {
  ASSERT(Name != nullptr && Guid != nullptr && Value != nullptr);
  const EFI_STATUS Status =
      Value->Fill([&](UINTN* Size, void* Data) { return gRT->GetVariable(Name, Guid, Attributes, Size, Data); });
  ASSERT(Status != EFI_OUT_OF_RESOURCES, "*Value != nullptr");
  return Status;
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
