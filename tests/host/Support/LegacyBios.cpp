#include "Support/LegacyBios.h"

#include <Library/ProtocolLib.h>

namespace {

constexpr UINT16 NAME_SEGMENT = 0x9000;
constexpr UINT16 NAME_ROOM = 64;

}  // namespace

LegacyBios::LegacyBios(UINTN TableSize) : LEGACY_BIOS_SERVICES_PROTOCOL{}, Table(TableSize) {
  for (UINTN Index = 0; Index < TableSize; ++Index) {
    Unplug(Index);
  }
  BootLegacyDevice = [](LEGACY_BIOS_SERVICES_PROTOCOL* This, const EFI_DEVICE_PATH_PROTOCOL* Path, UINT32 Size,
                        const void* Options) {
    static_cast<LegacyBios*>(This)->Boots.push_back({TestPath::Of(Path), ToVector(BytesAt(Options, Size))});
    return EFI_DEVICE_ERROR;
  };
  QueryBbsTable = [](LEGACY_BIOS_SERVICES_PROTOCOL* This, UINT16* HddCount, void** HddInfo, UINT16* BbsCount,
                     BBS_DEVICE_ENTRY** BbsTable) {
    std::vector<BBS_DEVICE_ENTRY>& Entries = static_cast<LegacyBios*>(This)->Table;
    *HddCount = 0;
    *HddInfo = nullptr;
    *BbsCount = static_cast<UINT16>(Entries.size());
    *BbsTable = Entries.data();
    return EFI_SUCCESS;
  };
  InstallProtocols<LEGACY_BIOS_SERVICES_PROTOCOL>(Handle, this);
}

LegacyBios::~LegacyBios() {
  UninstallProtocols<LEGACY_BIOS_SERVICES_PROTOCOL>(Handle, this);
}

BBS_DEVICE_ENTRY& LegacyBios::Plug(UINTN Index, UINT16 Type, const std::string& Name) {
  BBS_DEVICE_ENTRY& Entry = Table.at(Index) = {};
  Entry.Priority = BBS_PRIORITY_UNASSIGNED;
  Entry.BbsDeviceType = Type;
  if (!Name.empty()) {
    Entry.NameSegment = NAME_SEGMENT;
    Entry.NameOffset = static_cast<UINT16>(Index * NAME_ROOM);
    std::ranges::copy(TextBytes(Name.c_str()), PointerTo<UINT8>(NAME_SEGMENT * 16 + Entry.NameOffset));
  }
  return Entry;
}

ByteVector LegacyDevOrderValue(const LegacyGroups& Groups) {
  ByteVector Value;
  const auto AppendWord = [&](UINTN Word) {
    Value.insert(Value.end(), {static_cast<UINT8>(Word), static_cast<UINT8>(Word >> 8)});
  };
  for (UINTN Group = 0; Group < Groups.size(); ++Group) {
    Value.push_back(LEGACY_GROUP_TYPES[Group]);
    AppendWord(2 + 2 * Groups[Group].size());
    std::ranges::for_each(Groups[Group], AppendWord);
  }
  return Value;
}
