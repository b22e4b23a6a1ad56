// Drives the platform's memory test range by range, shows how far it is, and lets Esc cut it short.

#include "Halvane/MemoryTest.h"

#include <Library/DebugLib.h>
#include <Library/DxePcdLib.h>
#include <Library/UefiLib.h>

#include "Halvane/ProgressBar.h"
#include "Halvane/Settings.h"
#include "Halvane/String.h"

namespace Halvane {
namespace {

constexpr UINTN TEXT_MARGIN = 10;
constexpr UINTN TEXT_CAPACITY = 64;

// Sizes count in this unit for the percentage.
constexpr UINT64 SIZE_UNIT = 16;

// Every text goes to the same place in the top left corner. One that could not be fetched is left out.
void ShowText(const CHAR16* Text) {
  if (Text != nullptr) {
    GraphicsPrintAt(TEXT_MARGIN, TEXT_MARGIN, nullptr, nullptr, u"%s", Text);
  }
}

// What the user sees of a test. On a screen that is kept for the logo, debug lines take its place.
class ProgressView {
 public:
  static void Begin() {
    if (PcdLogoOnlyScreen) {
      DEBUG(ERRLVL_INFO, "Enter memory test.\n");
    } else {
      ShowText(LookupBdsString(STR_MEMORY_TEST_SKIP).get());
    }
  }

  void Advance(UINT64 Tested, UINT64 Total) {
    if (PcdLogoOnlyScreen) {
      DEBUG(ERRLVL_INFO, "Perform memory test (ESC to skip).\n");
      return;
    }
    const UINTN Percent = Total < SIZE_UNIT ? Shown : Tested * PROGRESS_DONE / SIZE_UNIT / (Total / SIZE_UNIT);
    if (Percent == Shown) {
      return;
    }
    if (const PoolString Words = LookupBdsString(STR_MEMORY_TEST_PERCENT)) {
      ShowText(PoolFormat(u"%ld%s", Percent, Words.get()).get());
    }
    ShowBar(LookupBdsString(STR_MEMORY_TEST_TITLE).get(), Percent);
  }

  void Skip() {
    if (!PcdLogoOnlyScreen) {
      ShowBar(LookupBdsString(STR_MEMORY_TEST_TITLE).get(), PROGRESS_DONE);
      ShowText(u"100");
    }
  }

  void Finish(UINT64 Total) {
    if (PcdLogoOnlyScreen) {
      DEBUG(ERRLVL_INFO, "%ld bytes of system memory tested OK\r\n", Total);
      return;
    }
    const PoolString Words = LookupBdsString(STR_MEMORY_TEST_TOTAL);
    CHAR16 Text[TEXT_CAPACITY];
    UnicodeFormat(Text, sizeof(Text), u"%,ld%s", Total, Words ? Words.get() : u"");
    ShowText(Text);
    ShowBar(Text, PROGRESS_DONE);
  }

 private:
  void ShowBar(const CHAR16* Title, UINTN Percent) {
    if (Title != nullptr) {
      DrawProgressBar(PIXEL_WHITE, PIXEL_BLACK, Title, PIXEL_WHITE, Percent, Shown);
    }
    Shown = Percent;
  }

  UINTN Shown = 0;
};

// Any other key is lost.
bool WasEscPressed() {
  EFI_INPUT_KEY Key{};
  return !PcdDeferredConsoleInput && !EFI_ERROR(gST->ConIn->ReadKeyStroke(gST->ConIn, &Key)) &&
         Key.ScanCode == SCAN_ESC;
}

// Returns the size of all memory, tested or not.
UINT64 TestRanges(SYSTEM_MEMORY_TEST_PROTOCOL* Test, bool MustVisitAll, ProgressView& View) {
  UINT64 Tested = 0;
  UINT64 Total = 0;
  BOOLEAN ErrorOut = false;
  BOOLEAN TestAbort = false;
  for (EFI_STATUS Status = EFI_SUCCESS; Status != EFI_NOT_FOUND;) {
    Status = Test->TestNextRange(Test, &Tested, &Total, &ErrorOut, TestAbort);
    if (ErrorOut && Status == EFI_DEVICE_ERROR) {
      ShowText(LookupBdsString(STR_MEMORY_TEST_ERROR).get());
      ASSERT(false, "0");
    }
    View.Advance(Tested, Total);

    if (!WasEscPressed()) {
      continue;
    }
    if (!MustVisitAll) {
      View.Skip();
      break;
    }
    TestAbort = true;
  }
  return Total;
}

}  // namespace

EFI_STATUS RunMemoryTest(MEMORY_TEST_LEVEL Level) {
  auto* Test = LocateProtocol<SYSTEM_MEMORY_TEST_PROTOCOL>();
  // Memory whose error correction is set up in software needs every range visited, even when it is not tested.
  BOOLEAN RequireSoftEccInit = false;
  if (Test == nullptr || Test->BeginTest(Test, Level, &RequireSoftEccInit) == EFI_NO_MEDIA) {
    return EFI_SUCCESS;
  }

  ProgressView View;
  ProgressView::Begin();
  const UINT64 Total = TestRanges(Test, RequireSoftEccInit, View);
  Test->EndTest(Test);
  View.Finish(Total);

  if (PcdTokenGetBool(PcdMemoryTestPending)) {
    PcdTokenSetBool(PcdMemoryTestPending, false);
  }
  return EFI_SUCCESS;
}

}  // namespace Halvane
