// Configuration tables, language matching and the firmware-file node.
#include <Library/DebugLib.h>
#include <Library/UefiLib.h>

#include <string_view>

namespace {

// The text up to the first ';', and the text behind that.
std::pair<std::string_view, std::string_view> SplitFirstTag(std::string_view List) {
  const auto* End = std::ranges::find(List, ';');
  return {{List.begin(), End}, {End == List.end() ? End : End + 1, List.end()}};
}

std::pair<std::string_view, std::string_view> SplitFirstCode(std::string_view List) {
  const auto* End = List.begin() + std::min(List.size(), ISO_639_CODE_LENGTH);
  return {{List.begin(), End}, {End, List.end()}};
}

// "en-US" becomes "en", and "en" nothing.
std::string_view WithoutLastSubtag(std::string_view Tag) {
  const UINTN Hyphen = Tag.rfind('-');
  return {Tag.data(), Hyphen == std::string_view::npos ? 0 : Hyphen};
}

// The supported entry that suits one candidate best, or nothing.
std::string_view MatchCandidate(std::string_view Supported, bool Iso639, std::string_view Candidate) {
  const auto Split = Iso639 ? SplitFirstCode : SplitFirstTag;
  for (std::string_view Wanted = Split(Candidate).first; !Wanted.empty();
       Wanted = Iso639 ? std::string_view{} : WithoutLastSubtag(Wanted)) {
    for (std::string_view Rest = Supported; !Rest.empty(); Rest = Split(Rest).second) {
      const std::string_view Entry = Split(Rest).first;
      if (std::ranges::mismatch(Wanted, Entry).in1 == Wanted.end()) {
        return Entry;
      }
    }
  }
  return {};
}

}  // namespace

EFI_STATUS UefiLibInit(EFI_HANDLE /*ImageHandle*/, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  return EFI_SUCCESS;
}

EFI_STATUS ConfigTableLookup(const EFI_GUID* TableGuid, void** Table) {
  ASSERT(TableGuid != nullptr);
  ASSERT(Table != nullptr);
  const std::span Entries{gST->ConfigurationTable, gST->NumberOfTableEntries};
  const auto Entry = std::ranges::find(Entries, *TableGuid, &EFI_CONFIGURATION_TABLE::VendorGuid);
  *Table = Entry != Entries.end() ? Entry->VendorTable : nullptr;
  return Entry != Entries.end() ? EFI_SUCCESS : EFI_NOT_FOUND;
}

PoolAsciiString LanguageBestMatch(const CHAR8* SupportedLanguages, bool Iso639,
                                  std::initializer_list<const CHAR8*> Candidates) {
  ASSERT(SupportedLanguages != nullptr);
  const std::string_view Supported{SupportedLanguages, AsciiStrLen(SupportedLanguages)};

  for (const CHAR8* Candidate : Candidates) {
    if (Candidate == nullptr) {
      break;
    }
    if (const auto Match = MatchCandidate(Supported, Iso639, {Candidate, AsciiStrLen(Candidate)}); !Match.empty()) {
      PoolAsciiString Copy = PoolNewArray<CHAR8>(Match.size() + 1);
      if (Copy) {
        std::ranges::copy(Match, Copy.get());
      }
      return Copy;
    }
  }
  return nullptr;
}

const EFI_GUID* FvFileNodeNameGuid(const EFI_DEVICE_PATH_PROTOCOL* FvDevicePathNode) {
  ASSERT(FvDevicePathNode != nullptr);
  const auto* Node = NodeAs<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>(FvDevicePathNode);
  return Node != nullptr ? &Node->FvFileName : nullptr;
}

void FvFileNodeInit(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH* FvDevicePathNode, const EFI_GUID* NameGuid) {
  ASSERT(FvDevicePathNode != nullptr);
  ASSERT(NameGuid != nullptr);
  *FvDevicePathNode = {.FvFileName = *NameGuid};
}
