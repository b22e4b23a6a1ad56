// "LegacyDevOrder": the user's order of the legacy devices within each type.

#include <Library/ByteReader.h>
#include <Library/GenericBdsLib/Legacy.h>

namespace {

using EntryList = PoolVector<LEGACY_DEV_ORDER_ENTRY>;

constexpr UINTN EMPTY_GROUP_LENGTH = sizeof(LEGACY_DEV_ORDER_GROUP::Length);

struct GROUP {
  UINT8 Type;
  LegacyGroupEntries Entries;
};

// Takes the first group off Value. Nothing, now and from then on, when it does not end within the value.
std::optional<GROUP> TakeGroup(MutableBytes& Value) {
  ByteReader Reader{Value};
  const auto Header = Reader.Read<LEGACY_DEV_ORDER_GROUP>();
  const UINTN EntriesSize = Header.Length - EMPTY_GROUP_LENGTH;
  if (Header.Length < EMPTY_GROUP_LENGTH || EntriesSize > Reader.Remaining()) {
    return std::nullopt;
  }
  auto* First = reinterpret_cast<LEGACY_DEV_ORDER_ENTRY*>(Value.subspan(sizeof(Header)).data());
  Value = Value.subspan(sizeof(Header) + EntriesSize);
  return GROUP{Header.GroupType, {First, EntriesSize / sizeof(*First)}};
}

bool AppendGroup(PoolVector<UINT8>& Value, const GROUP& Group) {
  const Bytes Entries = BytesAt(Group.Entries.data(), Group.Entries.size_bytes());
  const LEGACY_DEV_ORDER_GROUP Header{Group.Type, static_cast<UINT16>(EMPTY_GROUP_LENGTH + Entries.size())};
  return Value.AppendAll(BytesOf(Header)) && Value.AppendAll(Entries);
}

EFI_STATUS WriteLegacyDevOrder(Bytes Value) {
  return VariableWrite(LEGACY_DEV_ORDER_VARIABLE, LEGACY_ORDER_VENDOR_GUID, VARIABLE_NV_BS_RT, Value);
}

LEGACY_DEV_ORDER_ENTRY EnabledEntry(UINTN TableIndex) {
  return {static_cast<UINT8>(TableIndex), 0};
}

// The devices that are not to be booted from are among them.
bool CollectLegacyIndexes(BbsEntries Table, UINT8 Type, EntryList& Entries) {
  for (UINTN Index = 0; Index < Table.size(); ++Index) {
    const bool IsMember = Table[Index].BbsDeviceType == Type && Table[Index].Priority != BBS_PRIORITY_NO_DEVICE;
    if (IsMember && !Entries.Append(EnabledEntry(Index))) {
      return false;
    }
  }
  return true;
}

EFI_STATUS WriteInitialLegacyDevOrder(BbsEntries Table) {
  PoolVector<UINT8> Value;
  for (const UINT8 Type : LEGACY_GROUP_TYPES) {
    EntryList Entries;
    if (!CollectLegacyIndexes(Table, Type, Entries) || !AppendGroup(Value, {Type, Entries})) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  return WriteLegacyDevOrder(Value);
}

// Lists each bootable device of the type once: those of Stored as they stand there, and the others before the first
// disabled one.
bool MergeGroup(BbsEntries Table, UINT8 Type, LegacyGroupEntries Stored, EntryList& Entries) {
  const auto IsLacking = [&](UINTN Index) {
    return Index < Table.size() && Table[Index].BbsDeviceType == Type && IsBootableBbsEntry(Table[Index]) &&
           std::ranges::count(Entries, static_cast<UINT8>(Index), &LEGACY_DEV_ORDER_ENTRY::TableIndex) == 0;
  };
  for (const LEGACY_DEV_ORDER_ENTRY Entry : Stored) {
    if (IsLacking(Entry.TableIndex) && !Entries.Append(Entry)) {
      return false;
    }
  }
  const UINTN KeptCount = Entries.size();
  for (UINTN Index = 0; Index < Table.size(); ++Index) {
    if (IsLacking(Index) && !Entries.Append(EnabledEntry(Index))) {
      return false;
    }
  }
  auto* FirstNew = Entries.begin() + KeptCount;
  auto* FirstDisabled = std::ranges::find_if(Entries.begin(), FirstNew, &LEGACY_DEV_ORDER_ENTRY::IsDisabled);
  std::rotate(FirstDisabled, FirstNew, Entries.end());
  return true;
}

}  // namespace

std::optional<LegacyGroupEntries> FindLegacyGroup(MutableBytes Value, UINT16 GroupType) {
  while (const std::optional Group = TakeGroup(Value)) {
    if (Group->Type == GroupType) {
      return Group->Entries;
    }
  }
  return std::nullopt;
}

EFI_STATUS RefreshLegacyDevOrder() {
  BbsEntries Table;
  RETURN_IF_ERROR(ReadBbsTable(Table));
  PoolBuffer OldValue;
  const EFI_STATUS Status = VariableReadAlloc(LEGACY_DEV_ORDER_VARIABLE, &LEGACY_ORDER_VENDOR_GUID, &OldValue);
  if (EFI_ERROR(Status)) {
    return Status == EFI_NOT_FOUND ? WriteInitialLegacyDevOrder(Table) : Status;
  }

  PoolVector<UINT8> Value;
  MutableBytes OldGroups = OldValue.View();
  for (const UINT8 Type : LEGACY_GROUP_TYPES) {
    const GROUP Old = TakeGroup(OldGroups).value_or(GROUP{Type, {}});
    EntryList Entries;
    if (!MergeGroup(Table, Type, Old.Entries, Entries) || !AppendGroup(Value, {Old.Type, Entries})) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  return WriteLegacyDevOrder(Value);
}
