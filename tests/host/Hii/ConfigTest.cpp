// Configuration strings: their headers, their conversion, and their way to and from the browser.
#include <Library/DevicePathLib.h>
#include <Library/ProtocolLib.h>
#include <Protocol/FormBrowser2.h>

#include "Hii/SampleList.h"

namespace {

using testing::ElementsAre;

// Takes configuration strings from text to bytes and back: headers first, then blocks through
// gHiiRoutingProtocol, and last a buffer that passes through a small browser kept in this file.
// The routing tests build their requests and responses on HEADER and compare whole strings, so its
// exact digits matter. GUID holds LIST_GUID's bytes in memory order, so 8BE4DF61 becomes 61dfe48b.
// NAME holds "Bm" with four digits to a character, 0042 and 006d.
const std::u16string HEADER = u"GUID=61dfe48bca93d211aa0d00e098032b8c&NAME=0042006d&PATH=7fff0400";
// The length is little-endian, so the node's bytes 7F FF 04 00 give the PATH in HEADER.
constexpr EFI_DEVICE_PATH_PROTOCOL END_NODE = {0x7F, 0xFF, 4};

using HiiConfigTest = HiiTest;

TEST_F(HiiConfigTest, BuildsAndMatchesHeaders) {
  EFI_HANDLE Driver = nullptr;
  ASSERT_SUCCESS(InstallProtocols(Driver, &END_NODE));
  EXPECT_EQ(TextOf(HiiConfigHdrBuild(&LIST_GUID, u"Bm", Driver)), HEADER);
  EXPECT_EQ(TextOf(HiiConfigHdrBuild(nullptr, nullptr, nullptr)), u"GUID=&NAME=&PATH=");
  // A null handle just leaves PATH empty, but this handle, which was not given END_NODE, yields no
  // header at all.
  EXPECT_EQ(HiiConfigHdrBuild(&LIST_GUID, u"Bm", HandleList{EFI_HII_STRING_PROTOCOL::Guid}.begin()[0]), nullptr);

  EXPECT_TRUE(HiiConfigHdrMatches(HEADER.c_str(), &LIST_GUID, u"Bm"));
  EXPECT_TRUE(HiiConfigHdrMatches(HEADER.c_str(), nullptr, u"Bm"));
  EXPECT_TRUE(HiiConfigHdrMatches(u"", nullptr, nullptr));
  // A name must match to its end: "B" is only the beginning of "Bm".
  EXPECT_FALSE(HiiConfigHdrMatches(HEADER.c_str(), &LIST_GUID, u"B"));
  EXPECT_FALSE(HiiConfigHdrMatches(HEADER.c_str(), &OTHER_GUID, u"Bm"));
  // Equal text is not enough: the element must also be followed by the end mark, here "&NAME=".
  EXPECT_FALSE(HiiConfigElementMatch(u"GUID=1", u"GUID=1", u"GUID=", u"&NAME="));
}

TEST_F(HiiConfigTest, AnswersARequestOverABlock) {
  // Values are little-endian numbers: two bytes from offset 1, AB 03, read as 03ab. Leading zeros
  // do not count towards overflow, so twenty digits that make 1 pass, while 10000000000000000
  // exceeds 64 bits. The offset ffffffffffffffff fits, but adding its width wraps around. Offset 2
  // with width 2 ends at 4, past these three bytes, and gets a different status.
  const UINT8 Block[] = {0x01, 0xAB, 0x03};
  const struct {
    std::u16string Elements;
    EFI_STATUS Status;
    std::u16string Outcome;  // the response's elements, or the text at Progress
  } Cases[] = {
      {u"&OFFSET=00000000000000000001&WIDTH=2&OFFSET=0&WIDTH=1", EFI_SUCCESS,
       u"&OFFSET=00000000000000000001&WIDTH=2&VALUE=03ab&OFFSET=0&WIDTH=1&VALUE=01"},
      {u"", EFI_SUCCESS, u""},
      {u"&", EFI_SUCCESS, u"&"},
      {u"&OFFSET=0&WIDTH=1&OFFSET=2&WIDTH=2", EFI_DEVICE_ERROR, u"&OFFSET=2&WIDTH=2"},
      {u"&OFFSET=ffffffffffffffff&WIDTH=2", EFI_INVALID_PARAMETER, u"&OFFSET=ffffffffffffffff&WIDTH=2"},
      {u"&OFFSET=10000000000000000&WIDTH=1", EFI_INVALID_PARAMETER, u"&OFFSET=10000000000000000&WIDTH=1"},
      {u"&OFFSET=0", EFI_INVALID_PARAMETER, u"&OFFSET=0"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(&Case - Cases);
    const std::u16string Request = HEADER + Case.Elements;
    PoolString Response;
    const CHAR16* Progress = nullptr;
    ASSERT_EQ(gHiiRoutingProtocol->BlockToConfig(gHiiRoutingProtocol, Request.c_str(), Block, sizeof(Block),
                                                 OutPtr{Response}, &Progress),
              Case.Status);
    // With no response, the text from Progress onwards stands in the comparison, which pins the
    // failure to the "&" before the element at fault.
    EXPECT_EQ(Response ? TextOf(Response) : HEADER + Progress, HEADER + Case.Outcome);
    EXPECT_EQ(*Progress == u'\0', Case.Status == EFI_SUCCESS);
  }
}

// The value aBc over three bytes is stored as BC 0A 00, and the later element then replaces BC
// with 07. In the row with two headers only the first response is applied, so the last byte
// becomes 1 and not the alternative's 2. The failing rows begin with a valid element where they
// can, to show that it is not written either.
TEST_F(HiiConfigTest, AppliesAResponseWholeOrNotAtAll) {
  const struct {
    std::u16string Response;
    EFI_STATUS Status;
    ByteVector Block;
  } Cases[] = {
      {HEADER + u"&OFFSET=0&WIDTH=3&VALUE=aBc&OFFSET=0&WIDTH=1&VALUE=0007", EFI_SUCCESS, {7, 0x0A, 0, 9}},
      {HEADER + u"&", EFI_SUCCESS, {9, 9, 9, 9}},
      {HEADER + u"&OFFSET=3&WIDTH=1&VALUE=1&" + HEADER + u"&ALTCFG=0000&OFFSET=3&WIDTH=1&VALUE=2",
       EFI_SUCCESS,
       {9, 9, 9, 1}},
      {HEADER + u"&OFFSET=0&WIDTH=1&VALUE=1&OFFSET=3&WIDTH=2&VALUE=1", EFI_BUFFER_TOO_SMALL, {9, 9, 9, 9}},
      {HEADER + u"&OFFSET=0&WIDTH=1&VALUE=1&OFFSET=1&WIDTH=1&VALUE=1g", EFI_INVALID_PARAMETER, {9, 9, 9, 9}},
      {HEADER + u"&OFFSET=0&WIDTH=1&VALUE=", EFI_INVALID_PARAMETER, {9, 9, 9, 9}},
      {u"OFFSET=0&WIDTH=1&VALUE=1", EFI_INVALID_PARAMETER, {9, 9, 9, 9}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(&Case - Cases);
    // The filler 9 shows which bytes were left alone.
    ByteVector Block(4, 9);
    UINTN Size = Block.size();
    const CHAR16* Progress = nullptr;
    EXPECT_EQ(
        gHiiRoutingProtocol->ConfigToBlock(gHiiRoutingProtocol, Case.Response.c_str(), Block.data(), &Size, &Progress),
        Case.Status);
    EXPECT_EQ(Block, Case.Block);
    // A block that is too small reports the size needed: offset 3 plus width 2 is 5.
    EXPECT_EQ(Size == 5, Case.Status == EFI_BUFFER_TOO_SMALL);
  }
}

TEST_F(HiiConfigTest, PicksOneResponseOutOfItsAlternatives) {
  const std::u16string Current = HEADER + u"&Speed=01";
  const std::u16string Standard = HEADER + u"&ALTCFG=0000&Speed=02";
  const std::u16string Safe = HEADER + u"&ALTCFG=0002&Speed=03";
  const std::u16string All = Current + u"&" + Standard + u"&" + Safe;
  // Turns EFI_NOT_FOUND into text, so that one comparison covers both outcomes. An empty Id is
  // passed on as a null pointer, which asks for the current settings.
  const auto Pick = [&](const EFI_GUID& Guid, const CHAR16* Name, std::optional<EFI_DEFAULT_ID> Id) {
    PoolString Response;
    const EFI_STATUS Status = gHiiRoutingProtocol->GetAltConfig(gHiiRoutingProtocol, All.c_str(), &Guid, Name,
                                                                &END_NODE, Id ? &*Id : nullptr, OutPtr{Response});
    return Status == EFI_NOT_FOUND ? u"not found" : TextOf(Response);
  };
  EXPECT_EQ(Pick(LIST_GUID, u"Bm", std::nullopt), Current);
  EXPECT_EQ(Pick(LIST_GUID, u"Bm", 0), Standard);
  // A null name matches whatever name the header has, and id 2 selects ALTCFG=0002.
  EXPECT_EQ(Pick(LIST_GUID, nullptr, 2), Safe);
  EXPECT_EQ(Pick(LIST_GUID, u"Bm", 1), u"not found");
  EXPECT_EQ(Pick(LIST_GUID, u"Bn", 0), u"not found");
  EXPECT_EQ(Pick(OTHER_GUID, u"Bm", 0), u"not found");
}

// A browser with one store, "Data", which it keeps as text.
std::u16string mStore;

constexpr EFI_FORM_BROWSER2_PROTOCOL BROWSER = {
    .BrowserCallback =
        [](auto* /*This*/, UINTN* Size, CHAR16* Text, BOOLEAN Retrieve, const EFI_GUID* /*Guid*/, const CHAR16* Name) {
          // Text must not be null even when a caller only wants to learn the size.
          if (Text == nullptr || std::u16string{Name} != u"Data") {
            return EFI_INVALID_PARAMETER;
          }
          const UINTN Needed = StrSize(mStore.c_str());
          if (Retrieve == 0) {
            mStore = Text;
          } else if (!mStore.empty()) {
            // The needed size, terminator included, is written to Size whether or not the text
            // fits. A short buffer returns here, before the copy. An empty store skips this branch
            // and succeeds with Size and Text untouched.
            RETURN_IF_ERROR(std::exchange(*Size, Needed) < Needed ? EFI_BUFFER_TOO_SMALL : EFI_SUCCESS);
            StrCopy(Text, mStore.c_str());
          }
          return EFI_SUCCESS;
        },
};

TEST_F(HiiConfigTest, MovesABufferToAndFromTheBrowser) {
  std::array<UINT8, 3> Data{1, 2, 3};
  // Has to run before the browser is installed, since nothing here removes it again.
  EXPECT_FALSE(HiiBrowserDataRead(&LIST_GUID, u"Data", Data.size(), Data.data())) << "no browser yet";
  ASSERT_SUCCESS(InstallOnNewHandle(&BROWSER));
  EXPECT_FALSE(HiiBrowserDataRead(&LIST_GUID, u"Other", Data.size(), Data.data()));
  EXPECT_FALSE(HiiBrowserDataWrite(&LIST_GUID, u"Other", Data.size(), Data.data()));
  // The store is still empty here, so the read succeeds without any data.
  EXPECT_TRUE(HiiBrowserDataRead(&LIST_GUID, u"Data", Data.size(), Data.data())) << "nothing to report";

  EXPECT_TRUE(HiiBrowserDataWrite(&LIST_GUID, u"Data", Data.size(), Data.data()));
  EXPECT_EQ(mStore, u"OFFSET=0&WIDTH=0000000000000003&VALUE=030201");
  // The request narrows the write to the byte at offset 1, so the store no longer describes the
  // other two.
  EXPECT_TRUE(HiiBrowserDataWrite(&LIST_GUID, u"Data", Data.size(), Data.data(), u"&OFFSET=1&WIDTH=1"));
  // Cleared so that the read shows what it fills in: only the middle byte returns, as 2.
  Data = {};
  EXPECT_TRUE(HiiBrowserDataRead(&LIST_GUID, u"Data", Data.size(), Data.data()));
  EXPECT_THAT(Data, ElementsAre(0, 2, 0));

  // An empty request selects no bytes and empties the store, unlike an omitted one, which covered
  // the whole buffer above.
  EXPECT_TRUE(HiiBrowserDataWrite(&LIST_GUID, u"Data", Data.size(), Data.data(), u""));
  EXPECT_EQ(mStore, u"");
}

}  // namespace
