// Strings and linked lists.
#include <Library/ListLib.h>
#include <Library/StringLib.h>

#include <string>

#include "Support/Assertions.h"

namespace {

using namespace std::string_literals;

TEST(Strings, CountedCopiesWriteExactlyTheirLength) {
  std::u16string Buffer = u"????????";
  StrCopyN(Buffer.data(), u"hello", 3);
  EXPECT_EQ(Buffer, u"hel?????");
  StrCopyN(Buffer.data(), u"ab", 4);
  EXPECT_EQ(Buffer, u"ab\0\0????"s);
  StrAppendN(Buffer.data(), u"cd", 4);
  EXPECT_EQ(Buffer, u"abcd\0\0\0?"s);
}

TEST(Strings, AsciiIsSignedAndUcs2IsNot) {
  CHAR16 Wide[2];
  EXPECT_EQ(AsciiToStr("\xE9", Wide)[0], 0xFFE9);
  EXPECT_EQ(AsciiStrCompare("\x80", "a"), -225);
  EXPECT_EQ(StrCompare(u"a\x8000", u"a"), 0x8000);
  EXPECT_EQ(StrCompareN(u"abc", u"abd", 2), 0);
}

TEST(Strings, SearchFindsTheFirstOccurrence) {
  const CHAR16* Text = u"aabab";
  EXPECT_EQ(StrFind(Text, u"ab"), Text + 1);
  EXPECT_EQ(StrFind(Text, u""), Text);
  EXPECT_EQ(StrFind(Text, u"babab"), nullptr);
}

TEST(Strings, NumbersAreParsedAndSaturate) {
  const std::tuple<const CHAR16*, UINT64, UINT64> Cases[] = {
      {u" \t0042z", 42, 0x42},
      {u"1f", 1, 0x1F},
      {u"0X1f", 0, 0x1F},
      {u"x1F", 0, 0},
      {u"0 x1", 0, 0},
      {u"  ", 0, 0},
      {u"18446744073709551614", MAX_UINT64 - 1, MAX_UINT64},
      {u"18446744073709551616", MAX_UINT64, MAX_UINT64},
      {u"0xFFFFFFFFFFFFFFFE", 0, MAX_UINT64 - 1},
  };
  for (const auto& [Text, Decimal, Hex] : Cases) {
    EXPECT_EQ(StrParseDecimalU64(Text), Decimal);
    EXPECT_EQ(StrParseHexU64(Text), Hex);
  }
}

TEST(Strings, CallersMistakesAreAsserted) {
  CHAR16 Text[8] = u"abc";
  CHAR8 Ascii[2];
  EXPECT_ASSERTS(StrCopy(Text + 1, Text), "(UINTN)(Destination - Source) > StrLen (Source)");
  EXPECT_ASSERTS(StrLen(PointerTo<CHAR16>(AddressOf(Text) + 1)), "((UINTN) String & 0x00000001) == 0");
  EXPECT_ASSERTS(StrToAscii(u"\u0100", Ascii), "*Source < 0x100");
  PcdMaximumUnicodeStringLength = 3;
  EXPECT_EQ(StrLen(u"abc"), 3U);
  EXPECT_ASSERTS(StrLen(u"abcd"), "Length < PcdMaximumUnicodeStringLength");
}

struct LETTER {
  static constexpr UINTN SIGNATURE = Signature32("Lttr");
  UINTN Signature = SIGNATURE;
  char Name;
  LIST_NODE Link;
};

struct LetterList {
  LetterList() {
    for (LETTER& Letter : Letters) {
      ListInsertTail(&Head, &Letter.Link);
    }
  }

  std::string Spelled() const {
    std::string Text;
    for (const LETTER& Letter : RecordsOf<LETTER>(Head)) {
      EXPECT_EQ(Letter.Link.ForwardLink->BackLink, &Letter.Link);
      Text += Letter.Name;
    }
    return Text;
  }

  LIST_NODE Head = EmptyList(Head);
  LETTER Letters[4] = {{.Name = 'a'}, {.Name = 'b'}, {.Name = 'c'}, {.Name = 'd'}};
};

TEST(Lists, AnyTwoEntriesSwap) {
  for (UINTN First = 0; First < 4; ++First) {
    for (UINTN Second = 0; Second < 4; ++Second) {
      LetterList List;
      std::string Expected = "abcd";
      std::swap(Expected[First], Expected[Second]);
      ListSwapEntries(&List.Letters[First].Link, &List.Letters[Second].Link);
      EXPECT_EQ(List.Spelled(), Expected);
    }
  }
}

TEST(Lists, AWalkMayMoveTheRecordInHand) {
  LetterList List;
  for (LETTER& Letter : RecordsOf<LETTER>(List.Head)) {
    ListRemoveEntry(&Letter.Link);
    ListInsertHead(&List.Head, &Letter.Link);
  }
  EXPECT_EQ(List.Spelled(), "dcba");
}

TEST(Lists, DamageIsAsserted) {
  LetterList List;
  LIST_NODE Stranger = EmptyList(Stranger);
  EXPECT_ASSERTS(ListRemoveEntry(&Stranger), "!IsListEmpty (Entry)");

  PcdListMembershipCheck = true;
  EXPECT_EQ(ListNextNode(&List.Head, &List.Letters[3].Link), &List.Head);
  EXPECT_ASSERTS(ListNextNode(&List.Head, &Stranger), "InternalBaseLibIsNodeInList (List, Node, ((BOOLEAN)(1==1)))");

  List.Letters[1].Signature = 0;
  EXPECT_ASSERTS(List.Spelled(), "CR has Bad Signature");

  List.Letters[3].Link.ForwardLink = &List.Letters[0].Link;
  EXPECT_ASSERTS(IsListEmpty(&List.Head), "Count < PcdMaximumLinkedListLength");
}

}  // namespace
