// What the user sees of the memory test, and how the progress bar grows.

#include <Library/DxePcdLib.h>
#include <Protocol/HiiFont.h>

#include "Halvane/MemoryTest.h"
#include "Halvane/ProgressBar.h"
#include "Halvane/Settings.h"
#include "Halvane/String.h"
#include "Support/BootTest.h"
#include "Support/ScriptedConsole.h"

namespace Halvane {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr UINTN BAR_Y = 576;

// The drawn texts, each behind its position.
std::vector<std::string> mTexts;

constexpr EFI_HII_FONT_PROTOCOL NOTING_FONT{
    .StringToImage = [](auto*, auto, const CHAR16* Text, auto*, auto**, UINTN X, UINTN Y, auto...) {
      mTexts.push_back(std::to_string(X) + "," + std::to_string(Y) + " " + std::string(Text, Text + StrLen(Text)));
      return EFI_SUCCESS;
    }};

class MemoryTest : public BootTest, public SYSTEM_MEMORY_TEST_PROTOCOL {
 protected:
  MemoryTest() {
    RegisterBdsStrings();
    BeginTest = [](auto* This, MEMORY_TEST_LEVEL, BOOLEAN* RequireSoftEccInit) {
      *RequireSoftEccInit = static_cast<MemoryTest*>(This)->SoftEcc;
      return static_cast<MemoryTest*>(This)->BeginStatus;
    };
    TestNextRange = [](auto* This, auto... Rest) { return static_cast<MemoryTest*>(This)->Next(Rest...); };
    EndTest = [](auto* This) {
      static_cast<MemoryTest*>(This)->Calls += 'E';
      return EFI_SUCCESS;
    };
    InstallOnNewHandle<SYSTEM_MEMORY_TEST_PROTOCOL>(this);
    InstallOnNewHandle(&NOTING_FONT);
  }

  // Each range brings the tested size to the next mark; the last mark is the total.
  void Run(std::deque<UINT64> TestedMarks) {
    Marks = std::move(TestedMarks);
    Calls.clear();
    mTexts.clear();
    EXPECT_SUCCESS(RunMemoryTest(MEMORY_TEST_MINIMAL));
  }

  UINTN LitInBarRow() const {
    UINTN Lit = 0;
    for (UINTN X = 0; X < 800; ++X) {
      Lit += Console.Display->At(X, BAR_Y) == PIXEL_WHITE ? 1 : 0;
    }
    return Lit;
  }

  ScriptedConsole Console{{.GraphicsModes = {{800, 600}}}};
  EFI_STATUS BeginStatus = EFI_SUCCESS;
  bool SoftEcc = false;
  bool Faulty = false;
  std::string Calls;  // T for a range to test, S for one to skip, E for the end

 private:
  EFI_STATUS Next(UINT64* Tested, UINT64* Total, BOOLEAN* Error, BOOLEAN Abort) {
    Calls += Abort ? 'S' : 'T';
    if (Marks.empty()) {
      return EFI_NOT_FOUND;
    }
    *Tested = Marks.front();
    *Total = Marks.back();
    *Error = Faulty;
    Marks.pop_front();
    return Faulty ? EFI_DEVICE_ERROR : EFI_SUCCESS;
  }

  std::deque<UINT64> Marks;
};

TEST_F(MemoryTest, TheBarDrawsOnlyItsNewBlocksAndIsClearedAtZero) {
  const auto Draw = [](UINTN Progress, UINTN Previous) {
    return DrawProgressBar(PIXEL_WHITE, PIXEL_BLACK, u"5%s", PIXEL_WHITE, Progress, Previous);
  };
  EXPECT_EQ(Draw(101, 0), EFI_INVALID_PARAMETER);
  EXPECT_SUCCESS(Draw(40, 30));
  EXPECT_EQ(LitInBarRow(), 10U * 7);
  EXPECT_EQ(Console.Display->At(240, BAR_Y + 11), PIXEL_WHITE);
  EXPECT_EQ(Console.Display->At(240, BAR_Y + 12), PIXEL_BLACK);
  EXPECT_THAT(mTexts, ElementsAre("388,556 5%s"));

  EXPECT_SUCCESS(Draw(0, 0));
  EXPECT_EQ(LitInBarRow(), 0U);
  RemoveProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>();
  EXPECT_EQ(Draw(1, 0), EFI_UNSUPPORTED);
}

TEST_F(MemoryTest, EachNewPercentageIsShownAndThenTheTotal) {
  PcdTokenSetBool(PcdMemoryTestPending, true);
  Run({0, 64_GiB, 64_GiB + 1_MiB, 128_GiB});
  EXPECT_EQ(Calls, "TTTTTE");
  EXPECT_THAT(mTexts,
              ElementsAre("10,10 Press ESC key to skip memory test", "10,10 50% of the system memory tested OK",
                          "268,556 Perform memory test (ESC to skip)", "10,10 100% of the system memory tested OK",
                          "268,556 Perform memory test (ESC to skip)",
                          "10,10 137,438,953,472 bytes of system memory tested OK\r\n",
                          "200,556 137,438,953,472 bytes of system memory tested OK\r\n"));
  EXPECT_EQ(LitInBarRow(), 100U * 7);
  EXPECT_FALSE(PcdTokenGetBool(PcdMemoryTestPending));
}

TEST_F(MemoryTest, ExtremeTotalsDoNoHarm) {
  Run({});
  EXPECT_THAT(mTexts.back(), HasSubstr(" 0 bytes"));
  Run({15});
  EXPECT_THAT(mTexts.back(), HasSubstr(" 15 bytes"));
  Store(PLATFORM_LANG_VARIABLE, TextBytes("fr-FR"));
  Run({1ULL << 62});
  EXPECT_THAT(mTexts.back(), HasSubstr(" 4,611,686,018,427,387,904 "));
}

TEST_F(MemoryTest, EscEndsItUnlessEveryRangeMustBeVisited) {
  Console.TypeAhead(KEY_ESC);
  Run({1_MiB, 2_MiB, 4_MiB});
  EXPECT_EQ(Calls, "TE");
  EXPECT_THAT(mTexts, testing::IsSupersetOf({"10,10 100", "10,10 4,194,304 bytes of system memory tested OK\r\n"}));
  EXPECT_EQ(LitInBarRow(), 100U * 7);

  SoftEcc = true;
  Console.TypeAhead(KEY_SPACE);
  Console.TypeAhead(KEY_ESC);
  Run({1_MiB, 2_MiB, 4_MiB});
  EXPECT_EQ(Calls, "TTSSE");
}

TEST_F(MemoryTest, TheSettingsKeepItOffTheScreenAndTheKeyboard) {
  PcdLogoOnlyScreen = true;
  PcdDeferredConsoleInput = true;
  Console.TypeAhead(KEY_ESC);
  Run({6_GiB});
  EXPECT_EQ(Calls, "TTE");
  EXPECT_THAT(mTexts, ElementsAre());
  EXPECT_EQ(LitInBarRow(), 0U);
  EXPECT_THAT(Host::gMachine.DebugLog, HasSubstr("(ESC to skip).\r\n6442450944 bytes of system memory tested OK"));
}

TEST_F(MemoryTest, AnErrorHaltsAndNothingToTestIsSilent) {
  Faulty = true;
  EXPECT_ASSERTS(Run({1_MiB}), "): 0");

  BeginStatus = EFI_NO_MEDIA;
  Run({1_MiB});
  EXPECT_EQ(Calls, "");
  RemoveProtocol<SYSTEM_MEMORY_TEST_PROTOCOL>();
  Run({1_MiB});
  EXPECT_THAT(mTexts, ElementsAre());
}

}  // namespace
}  // namespace Halvane
