// The format of a variable store.
#include "Runtime/VariableStore.h"

#include <Guid/GlobalVariable.h>
#include <Library/ByteReader.h>
#include <Library/StringLib.h>
#include <Uefi/RuntimeServices.h>

namespace Runtime {
namespace {

// Each of these can always have a record of the held size: enough for a dozen consoles, or for a long boot option.
constexpr const CHAR16* NEEDED_TO_BOOT[] = {CON_IN_VARIABLE, CON_OUT_VARIABLE, ERR_OUT_VARIABLE, BOOT_ORDER_VARIABLE,
                                            u"Boot0000",     u"Boot0001",      u"Boot0002",      u"Boot0003"};
constexpr UINTN HELD_SIZE = 1_KiB;

}  // namespace

bool VARIABLE::Is(Bytes OtherName, const EFI_GUID& OtherVendor) const {
  return Vendor == OtherVendor && BytesEqual(Name(), OtherName);
}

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
  while (Variable != nullptr && !Variable->Is(Name, Vendor)) {
    Variable = After(*Variable);
  }
  return Variable;
}

// What fits does not depend on the order of the writes, so a saved store can always be restored whole.
UINTN VariableStore::RoomFor(Bytes Name, const EFI_GUID& Vendor) {
  UINTN Taken = Used;
  for (const CHAR16* Needed : NEEDED_TO_BOOT) {
    const Bytes Other = BytesAt(Needed, StrSize(Needed));
    if (Vendor != EFI_GLOBAL_VARIABLE_GUID || !BytesEqual(Name, Other)) {
      const VARIABLE* Variable = Find(Other, EFI_GLOBAL_VARIABLE_GUID);
      Taken += HELD_SIZE - std::min(HELD_SIZE, Variable != nullptr ? Variable->Size() : 0);
    }
  }
  return Room - std::min<UINTN>(Room, Taken);
}

// Only a store that is nearly full needs the exact count, which looks for each of the variables that room is held for.
bool VariableStore::HasRoom(UINTN Needed, UINTN Freed, Bytes Name, const EFI_GUID& Vendor) {
  constexpr UINTN ALL_HELD = std::size(NEEDED_TO_BOOT) * HELD_SIZE;
  return Needed + ALL_HELD <= Room - Used + Freed || Needed <= RoomFor(Name, Vendor) + Freed;
}

EFI_STATUS VariableStore::Add(Bytes Name, const EFI_GUID& Vendor, UINT32 Attributes, Bytes Data) {
  const VARIABLE Variable{Vendor, Attributes, static_cast<UINT32>(Name.size()), static_cast<UINT32>(Data.size())};
  if (!HasRoom(Variable.Size(), 0, Name, Vendor)) {
    return EFI_OUT_OF_RESOURCES;
  }
  for (const Bytes Piece : {BytesOf(Variable), Name, Data}) {
    Splice(Used, 0, Piece);
  }
  return EFI_SUCCESS;
}

EFI_STATUS VariableStore::Rewrite(VARIABLE& Variable, UINTN Kept, Bytes Data) {
  const UINTN Dropped = Variable.DataSize - Kept;
  if (!HasRoom(Data.size(), Dropped, Variable.Name(), Variable.Vendor)) {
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
