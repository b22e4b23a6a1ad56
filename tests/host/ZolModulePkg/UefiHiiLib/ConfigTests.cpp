// Configuration strings: their headers, and their way to and from the browser.
#include <Library/DevicePathLib.h>
#include <Library/ProtocolLib.h>
#include <Protocol/FormBrowser2.h>

#include "Support/SamplePackageList.h"

namespace {

using testing::ElementsAre;

using HiiConfigTest = HiiTest;

TEST_F(HiiConfigTest, BuildsAndMatchesHeaders) {
  EFI_HANDLE Driver = nullptr;
  ASSERT_SUCCESS(InstallProtocols(Driver, &DEVICE_PATH_END_NODE));
  EXPECT_EQ(TextOf(HiiConfigHdrBuild(&LIST_GUID, u"Bm", Driver)), LIST_HEADER);
  EXPECT_EQ(TextOf(HiiConfigHdrBuild(nullptr, nullptr, nullptr)), u"GUID=&NAME=&PATH=");
  EXPECT_EQ(HiiConfigHdrBuild(&LIST_GUID, u"Bm", HandleList{EFI_HII_STRING_PROTOCOL::Guid}.begin()[0]), nullptr);

  EXPECT_TRUE(HiiConfigHdrMatches(LIST_HEADER.c_str(), &LIST_GUID, u"Bm"));
  EXPECT_TRUE(HiiConfigHdrMatches(LIST_HEADER.c_str(), nullptr, u"Bm"));
  EXPECT_TRUE(HiiConfigHdrMatches(u"", nullptr, nullptr));
  EXPECT_FALSE(HiiConfigHdrMatches(LIST_HEADER.c_str(), &LIST_GUID, u"B"));
  EXPECT_FALSE(HiiConfigHdrMatches(LIST_HEADER.c_str(), &OTHER_GUID, u"Bm"));
  EXPECT_FALSE(HiiConfigElementMatch(u"GUID=1", u"GUID=1", u"GUID=", u"&NAME="));
}

// A browser with one store, "Data", which it keeps as text.
std::u16string mStore;

constexpr EFI_FORM_BROWSER2_PROTOCOL BROWSER = {
    .BrowserCallback =
        [](auto* /*This*/, UINTN* Size, CHAR16* Text, BOOLEAN Retrieve, const EFI_GUID* /*Guid*/, const CHAR16* Name) {
          if (Text == nullptr || std::u16string{Name} != u"Data") {
            return EFI_INVALID_PARAMETER;
          }
          const UINTN Needed = StrSize(mStore.c_str());
          if (Retrieve == 0) {
            mStore = Text;
          } else if (!mStore.empty()) {
            RETURN_IF_ERROR(std::exchange(*Size, Needed) < Needed ? EFI_BUFFER_TOO_SMALL : EFI_SUCCESS);
            StrCopy(Text, mStore.c_str());
          }
          return EFI_SUCCESS;
        },
};

TEST_F(HiiConfigTest, MovesABufferToAndFromTheBrowser) {
  std::array<UINT8, 3> Data{1, 2, 3};
  EXPECT_FALSE(HiiBrowserDataRead(&LIST_GUID, u"Data", Data.size(), Data.data())) << "no browser yet";
  ASSERT_SUCCESS(InstallOnNewHandle(&BROWSER));
  EXPECT_FALSE(HiiBrowserDataRead(&LIST_GUID, u"Other", Data.size(), Data.data()));
  EXPECT_FALSE(HiiBrowserDataWrite(&LIST_GUID, u"Other", Data.size(), Data.data()));
  EXPECT_TRUE(HiiBrowserDataRead(&LIST_GUID, u"Data", Data.size(), Data.data())) << "nothing to report";

  EXPECT_TRUE(HiiBrowserDataWrite(&LIST_GUID, u"Data", Data.size(), Data.data()));
  EXPECT_EQ(mStore, u"OFFSET=0&WIDTH=0000000000000003&VALUE=030201");
  EXPECT_TRUE(HiiBrowserDataWrite(&LIST_GUID, u"Data", Data.size(), Data.data(), u"&OFFSET=1&WIDTH=1"));
  Data = {};
  EXPECT_TRUE(HiiBrowserDataRead(&LIST_GUID, u"Data", Data.size(), Data.data()));
  EXPECT_THAT(Data, ElementsAre(0, 2, 0));

  EXPECT_TRUE(HiiBrowserDataWrite(&LIST_GUID, u"Data", Data.size(), Data.data(), u""));
  EXPECT_EQ(mStore, u"");
}

}  // namespace
