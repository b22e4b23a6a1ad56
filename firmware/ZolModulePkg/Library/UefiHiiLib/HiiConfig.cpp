// Builds and compares configuration headers.
#include <Library/DebugLib.h>
#include <Library/DevicePathLib.h>
#include <Library/HiiLib.h>

namespace {

constexpr CHAR16 GUID_KEY[] = u"GUID=";
constexpr CHAR16 NAME_KEY[] = u"&NAME=";
constexpr CHAR16 PATH_KEY[] = u"&PATH=";

// Writes the key, then two digits for each byte of each unit, and returns the place of the terminator.
template <typename Unit>
CHAR16* PutField(CHAR16* Text, const CHAR16* Key, std::span<const Unit> Value) {
  Text = StrCopy(Text, Key) + StrLen(Key);
  for (const Unit Next : Value) {
    Text += UnicodeValueFormat(Text, PRINT_FLAG_ZERO_PAD | PRINT_FLAG_HEX, Next, 2 * sizeof(Unit));
  }
  return Text;
}

// The text from the start marker up to the stop marker; without data when either is missing.
std::span<const CHAR16> Segment(const CHAR16* String, const CHAR16* StartMarker, const CHAR16* StopMarker) {
  const CHAR16* Start = StrFind(String, StartMarker);
  const CHAR16* Stop = Start != nullptr ? StrFind(Start, StopMarker) : nullptr;
  return Stop != nullptr ? std::span{Start, Stop} : std::span<const CHAR16>{};
}

}  // namespace

PoolString HiiConfigHdrBuild(const EFI_GUID* Guid, const CHAR16* Name, EFI_HANDLE DriverHandle) {
  Bytes Path;
  if (DriverHandle != nullptr) {
    const EFI_DEVICE_PATH_PROTOCOL* DevicePath = DevicePathOfHandle(DriverHandle);
    if (DevicePath == nullptr) {
      return nullptr;
    }
    Path = DevicePathBytes(DevicePath);
  }
  const std::span NameText{Name, Name != nullptr ? StrLen(Name) : 0};

  const UINTN Digits = 2 * (sizeof(EFI_GUID) + NameText.size_bytes() + Path.size());
  PoolString Header = PoolNewArray<CHAR16>(std::size(GUID_KEY) + std::size(NAME_KEY) + std::size(PATH_KEY) + Digits);
  if (!Header) {
    return nullptr;
  }
  CHAR16* End = PutField(Header.get(), GUID_KEY, Guid != nullptr ? BytesOf(*Guid) : Bytes{});
  End = PutField(End, NAME_KEY, NameText);
  PutField(End, PATH_KEY, Path);
  ConfigStringHexLower(Header.get());
  return Header;
}

CHAR16* ConfigStringHexLower(CHAR16* ConfigString) {
  ASSERT(ConfigString != nullptr);
  bool InValue = false;
  for (CHAR16* Char = ConfigString; *Char != u'\0'; ++Char) {
    if (*Char == u'=' || *Char == u'&') {
      InValue = *Char == u'=';
    } else if (InValue && *Char >= u'A' && *Char <= u'F') {
      *Char += u'a' - u'A';
    }
  }
  return ConfigString;
}

bool HiiConfigElementMatch(const CHAR16* FirstString, const CHAR16* SecondString, const CHAR16* StartSearchString,
                           const CHAR16* StopSearchString) {
  ASSERT(FirstString != nullptr);
  ASSERT(SecondString != nullptr);
  ASSERT(StartSearchString != nullptr);
  ASSERT(StopSearchString != nullptr);
  const std::span First = Segment(FirstString, StartSearchString, StopSearchString);
  const std::span Second = Segment(SecondString, StartSearchString, StopSearchString);
  return First.data() != nullptr && Second.data() != nullptr && std::ranges::equal(First, Second);
}

bool HiiConfigHdrMatches(const CHAR16* ConfigHdr, const EFI_GUID* Guid, const CHAR16* Name) {
  ASSERT(ConfigHdr != nullptr);
  const PoolString Wanted = HiiConfigHdrBuild(Guid, Name, nullptr);
  return Wanted && (Guid == nullptr || HiiConfigElementMatch(ConfigHdr, Wanted.get(), GUID_KEY, NAME_KEY)) &&
         (Name == nullptr || HiiConfigElementMatch(ConfigHdr, Wanted.get(), NAME_KEY, PATH_KEY));
}
