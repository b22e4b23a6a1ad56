// The format of a variable store.
#include "Runtime/VariableStore.h"

#include <Library/ByteReader.h>
#include <Uefi/RuntimeServices.h>

namespace Runtime {

VariableStore& VariableStore::Open(MutableBytes Memory) {
  auto& Store = *reinterpret_cast<VariableStore*>(Memory.data());
  return Store.IsSound(Memory.size()) ? Store : Format(Memory);
}

VariableStore& VariableStore::Format(MutableBytes Memory) {
  auto& Store = *reinterpret_cast<VariableStore*>(Memory.data());
  Store.Signature = SIGNATURE;
  Store.Room = static_cast<UINT32>(Memory.size() - sizeof(Store));
  Store.Used = 0;
  return Store;
}

bool VariableStore::IsSound(UINTN MemorySize) {
  if (Signature != SIGNATURE || Room != MemorySize - sizeof(*this) || Used > Room) {
    return false;
  }
  for (ByteReader Reader{BytesAt(Records(), Used)}; !Reader.AtEnd();) {
    const auto Variable = Reader.Read<VARIABLE>();
    const Bytes Name = Reader.Ucs2String();
    Reader.Skip(Variable.DataSize);
    if (Reader.Overran() || Name.size() != Variable.NameSize || Name.size() == sizeof(CHAR16) ||
        (Variable.Attributes & EFI_VARIABLE_NON_VOLATILE) == 0) {
      return false;
    }
  }
  return true;
}

VARIABLE* VariableStore::Find(Bytes Name, const EFI_GUID& Vendor) {
  VARIABLE* Variable = First();
  while (Variable != nullptr && !(Variable->Vendor == Vendor && BytesEqual(Variable->Name(), Name))) {
    Variable = After(*Variable);
  }
  return Variable;
}

EFI_STATUS VariableStore::Add(Bytes Name, const EFI_GUID& Vendor, UINT32 Attributes, Bytes Data) {
  const VARIABLE Variable{Vendor, Attributes, static_cast<UINT32>(Name.size()), static_cast<UINT32>(Data.size())};
  if (Variable.Size() > Remaining()) {
    return EFI_OUT_OF_RESOURCES;
  }
  for (const Bytes Piece : {BytesOf(Variable), Name, Data}) {
    Splice(Used, 0, Piece);
  }
  return EFI_SUCCESS;
}

EFI_STATUS VariableStore::Rewrite(VARIABLE& Variable, UINTN Kept, Bytes Data) {
  const UINTN Dropped = Variable.DataSize - Kept;
  if (Data.size() > Remaining() + Dropped) {
    return EFI_OUT_OF_RESOURCES;
  }
  Splice(OffsetOf(Variable) + Variable.Size() - Dropped, Dropped, Data);
  Variable.DataSize = static_cast<UINT32>(Kept + Data.size());
  return EFI_SUCCESS;
}

void VariableStore::Remove(VARIABLE& Variable) {
  Splice(OffsetOf(Variable), Variable.Size(), {});
}

void VariableStore::Splice(UINTN Offset, UINTN OldSize, Bytes Replacement) {
  UINT8* Place = Records() + Offset;
  CopyMem(Place + Replacement.size(), Place + OldSize, Used - Offset - OldSize);
  CopyMem(Place, Replacement.data(), Replacement.size());
  Used = static_cast<UINT32>(Used - OldSize + Replacement.size());
}

}  // namespace Runtime
