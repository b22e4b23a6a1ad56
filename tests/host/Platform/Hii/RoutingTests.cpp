// Configuration routing: requests and responses over a block, and the choice among alternatives.
#include <Protocol/DevicePath.h>

#include "Support/SamplePackageList.h"

namespace {

using HiiRoutingTest = HiiTest;

TEST_F(HiiRoutingTest, AnswersARequestOverABlock) {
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
    const std::u16string Request = LIST_HEADER + Case.Elements;
    PoolString Response;
    const CHAR16* Progress = nullptr;
    ASSERT_EQ(gHiiRoutingProtocol->BlockToConfig(gHiiRoutingProtocol, Request.c_str(), Block, sizeof(Block),
                                                 OutPtr{Response}, &Progress),
              Case.Status);
    EXPECT_EQ(Response ? TextOf(Response) : LIST_HEADER + Progress, LIST_HEADER + Case.Outcome);
    EXPECT_EQ(*Progress == u'\0', Case.Status == EFI_SUCCESS);
  }
}

TEST_F(HiiRoutingTest, AppliesAResponseWholeOrNotAtAll) {
  const struct {
    std::u16string Response;
    EFI_STATUS Status;
    ByteVector Block;
  } Cases[] = {
      {LIST_HEADER + u"&OFFSET=0&WIDTH=3&VALUE=aBc&OFFSET=0&WIDTH=1&VALUE=0007", EFI_SUCCESS, {7, 0x0A, 0, 9}},
      {LIST_HEADER + u"&", EFI_SUCCESS, {9, 9, 9, 9}},
      {LIST_HEADER + u"&OFFSET=3&WIDTH=1&VALUE=1&" + LIST_HEADER + u"&ALTCFG=0000&OFFSET=3&WIDTH=1&VALUE=2",
       EFI_SUCCESS,
       {9, 9, 9, 1}},
      {LIST_HEADER + u"&OFFSET=0&WIDTH=1&VALUE=1&OFFSET=3&WIDTH=2&VALUE=1", EFI_BUFFER_TOO_SMALL, {9, 9, 9, 9}},
      {LIST_HEADER + u"&OFFSET=0&WIDTH=1&VALUE=1&OFFSET=1&WIDTH=1&VALUE=1g", EFI_INVALID_PARAMETER, {9, 9, 9, 9}},
      {LIST_HEADER + u"&OFFSET=0&WIDTH=1&VALUE=", EFI_INVALID_PARAMETER, {9, 9, 9, 9}},
      {u"OFFSET=0&WIDTH=1&VALUE=1", EFI_INVALID_PARAMETER, {9, 9, 9, 9}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(&Case - Cases);
    ByteVector Block(4, 9);
    UINTN Size = Block.size();
    const CHAR16* Progress = nullptr;
    EXPECT_EQ(
        gHiiRoutingProtocol->ConfigToBlock(gHiiRoutingProtocol, Case.Response.c_str(), Block.data(), &Size, &Progress),
        Case.Status);
    EXPECT_EQ(Block, Case.Block);
    EXPECT_EQ(Size == 5, Case.Status == EFI_BUFFER_TOO_SMALL);
  }
}

TEST_F(HiiRoutingTest, PicksOneResponseOutOfItsAlternatives) {
  const std::u16string Current = LIST_HEADER + u"&Speed=01";
  const std::u16string Standard = LIST_HEADER + u"&ALTCFG=0000&Speed=02";
  const std::u16string Safe = LIST_HEADER + u"&ALTCFG=0002&Speed=03";
  const std::u16string All = Current + u"&" + Standard + u"&" + Safe;
  const auto Pick = [&](const EFI_GUID& Guid, const CHAR16* Name, std::optional<EFI_DEFAULT_ID> Id) {
    PoolString Response;
    const EFI_STATUS Status = gHiiRoutingProtocol->GetAltConfig(
        gHiiRoutingProtocol, All.c_str(), &Guid, Name, &DEVICE_PATH_END_NODE, Id ? &*Id : nullptr, OutPtr{Response});
    return Status == EFI_NOT_FOUND ? u"not found" : TextOf(Response);
  };
  EXPECT_EQ(Pick(LIST_GUID, u"Bm", std::nullopt), Current);
  EXPECT_EQ(Pick(LIST_GUID, u"Bm", 0), Standard);
  EXPECT_EQ(Pick(LIST_GUID, nullptr, 2), Safe);
  EXPECT_EQ(Pick(LIST_GUID, u"Bm", 1), u"not found");
  EXPECT_EQ(Pick(LIST_GUID, u"Bn", 0), u"not found");
  EXPECT_EQ(Pick(OTHER_GUID, u"Bm", 0), u"not found");
}

}  // namespace
