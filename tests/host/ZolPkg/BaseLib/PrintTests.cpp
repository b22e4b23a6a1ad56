// Formatted text, in both character widths.
#include <Library/PrintLib.h>
#include <Uefi/Types.h>

#include <string>
#include <vector>

#include "Support/Assertions.h"

namespace {

struct FormatCase {
  std::string Format;
  std::vector<UINT64> Arguments;
  std::string Expected;
};

template <typename... Arguments>
FormatCase Gives(const char* Expected, const char* Format, Arguments... Values) {
  return {Format, {PrintSlot(Values)...}, Expected};
}

std::u16string Widen(const std::string& Text) {
  return {Text.begin(), Text.end()};
}

constexpr EFI_GUID SOME_GUID = "8be4df61-93ca-11d2-aa0d-00e098032b8c"_guid;
constexpr EFI_TIME SOME_TIME{.Year = 2026, .Month = 3, .Day = 9, .Hour = 7, .Minute = 5};
alignas(2) constexpr UINT8 HI_AT_ODD_ADDRESS[] = {0, 'h', 0, 'i', 0, 0, 0};

const FormatCase FORMATS[] = {
    Gives("a\r\nb\r\nc\r\nd\re", "a\nb\n\rc\r\nd\re"),
    Gives("a\nb", "%a", "a\nb"),
    Gives("% u", "%% %u", 1),
    Gives("-5 -1", "%d %d", -5, 0x1'FFFF'FFFF),
    Gives("-9223372036854775808", "%ld", INT64_MIN),
    Gives("FFFFFFFF FFFFFFFFFFFFFFFF", "%x %Lx", -1, -1),
    Gives("FF|000000FF|      FF|00AB", "%X|%08X|%8x|%4X", 255, 255, 255, 0xAB),
    Gives("1234567890AB|00000012", "%+p|%8p", 0x1234'5678'90AB, 0x12),
    Gives("1,234,567| 1,234,567|-123,456|12345", "%,d|%,010d|%,d|%,x", 1234567, 1234567, -123456, 0x12345),
    Gives("+0042|42   |42   | 42|+42", "%+05d|%-5d|%-05d|% d|% +d", 42, 42, 42, 42, 42),
    Gives("-00042||  007|-042", "%.5d|%.0d|%5.3d|%04d", -42, 0, 7, -42),
    Gives("   7|ab", "%*d|%.*a", 4, 7, 2, "abc"),
    Gives("   ab|   ab|a|ab   ", "%5s|%.5s|%.1S|%-5a", u"ab", u"ab", u"abc", "ab"),
    Gives(" | || ", "%s|%a|%.0s|%.a", u"", "", u"", ""),
    Gives("hi", "%s", HI_AT_ODD_ADDRESS + 1),
    Gives("x|  y", "%c|%3c", u'x', 0x10000 + 'y'),
    Gives("<null string><null guid><null time>", "%s%g%t", nullptr, nullptr, nullptr),
    Gives("8BE4DF61-93CA-11D2-AA0D-00E098032B8C", "%g", &SOME_GUID),
    Gives("03/09/2026  07:05", "%t", &SOME_TIME),
    Gives("Success|Warning Buffer Too Small|Load Error|Not Found|Protocol Error", "%r|%r|%r|%r|%r", EFI_SUCCESS,
          EFI_WARN_BUFFER_TOO_SMALL, EFI_LOAD_ERROR, EFI_NOT_FOUND, EFI_PROTOCOL_ERROR),
    Gives("00000019|00000002|00000005", "%r|%r|%r", EFI_INCOMPATIBLE_VERSION, EFI_NOT_AVAILABLE_YET, 5),
    Gives("a     ", "a%5"),
    Gives("a", "a%-"),
    Gives("1 0", "%d %d", 1),
};

TEST(Print, FormatsFollowTheRulesInEveryWidthAndAreCutToAnyBuffer) {
  for (const auto& [Format, Arguments, Expected] : FORMATS) {
    for (UINTN Capacity = 1; Capacity <= Expected.size() + 2; ++Capacity) {
      SCOPED_TRACE(Format + " into " + std::to_string(Capacity));
      const std::string Cut = Expected.substr(0, Capacity - 1);
      std::vector<CHAR8> Ascii(Capacity, '?');
      std::vector<CHAR16> Wide(Capacity, u'?');

      ASSERT_EQ(AsciiVFormat(Ascii.data(), Capacity, Format.c_str(), Arguments), Cut.size()) << Ascii.data();
      ASSERT_EQ(Ascii.data(), Cut);
      ASSERT_EQ(UnicodeVFormat(Wide.data(), 2 * Capacity + 1, Widen(Format).c_str(), Arguments), Cut.size());
      ASSERT_EQ(Wide.data(), Widen(Cut));
      ASSERT_EQ(UnicodeVFormatAsciiFmt(Wide.data(), 2 * Capacity, Format.c_str(), Arguments), Cut.size());
      ASSERT_EQ(Wide.data(), Widen(Cut));
    }
  }
}

TEST(Print, BufferWithoutRoomForATerminatorIsLeftAlone) {
  CHAR16 Character = u'?';
  EXPECT_EQ(UnicodeFormat(&Character, 1, u"text"), 0U);
  EXPECT_EQ(Character, u'?');
}

TEST(Print, CharactersAreWidenedWithoutSignAndNarrowedToTheirLowByte) {
  CHAR16 Wide[4];
  UnicodeFormat(Wide, sizeof(Wide), u"\u2500%a%c", "\xE9", 0x2502);
  EXPECT_EQ(std::u16string{Wide}, u"\u2500\u00E9\u2502");
  CHAR8 Ascii[4];
  AsciiFormat(Ascii, sizeof(Ascii), "%s", u"\u0141");
  EXPECT_STREQ(Ascii, "A");
}

TEST(Print, SingleValuesKeepTheirHighDigits) {
  const struct {
    UINTN Flags;
    INT64 Value;
    UINTN Width;
    std::u16string Expected;
  } Cases[] = {
      {PRINT_FLAG_ZERO_PAD | PRINT_FLAG_HEX, 10, 2, u"0A"},
      {PRINT_FLAG_ZERO_PAD | PRINT_FLAG_HEX, 0x123, 2, u"12"},
      {PRINT_FLAG_ZERO_PAD, -7, 4, u"-007"},
      {PRINT_FLAG_ZERO_PAD, 7, 0, u"7"},
      {PRINT_FLAG_LEFT, 7, 3, u"7"},
      {PRINT_FLAG_COMMA | PRINT_FLAG_ZERO_PAD, 1000, 9, u"1,000"},
      {0, INT64_MIN, 0, u"-9223372036854775808"},
  };
  for (const auto& [Flags, Value, Width, Expected] : Cases) {
    CHAR16 Text[38];
    EXPECT_EQ(UnicodeValueFormat(Text, Flags, Value, Width), Expected.size());
    EXPECT_EQ(Text, Expected);
  }
}

}  // namespace
