// The menu and its dialogs on forms that are unusual or wrong, and what drivers hear of the user's doings.
#include "LorimelDxe/Display/PopUp.h"
#include "LorimelDxe/Display/Print.h"
#include "LorimelDxe/Display/TextLines.h"
#include "LorimelDxe/FormSet/Retained.h"
#include "LorimelDxe/Menu/Refresh.h"
#include "LorimelDxe/Values/Submit.h"
#include "ScreenTest.h"

#include <numeric>

namespace Lorimel {
namespace {

using namespace Ifr;
using testing::ElementsAre;
using Call = FormDriver::CALLBACK_CALL;

constexpr UINT8 CALLBACK = EFI_IFR_FLAG_CALLBACK;
// A numeric without a display flag is shown signed, so an unsigned one has to say so.
// NumbersNeitherWrapNorOutgrowTheirWidth uses both kinds on eight-byte values.
constexpr UINT8 UNSIGNED_64 = EFI_IFR_NUMERIC_SIZE_8 | EFI_IFR_DISPLAY_UINT_DEC;

// The tests queue keys and expectations on Console first, then open the form with ShowForm or
// Show, which plays them. Code that must run between two keys therefore goes into a Check, not
// between the statements of a test.
class MenuTest : public ScreenTest {
 protected:
  // The driver's calls so far, without the reads.
  std::vector<std::string> TakeEvents() {
    std::vector<std::string> Calls = Driver.TakeCalls();
    // What goes is each RETRIEVE, each extraction and each entry that starts with "0x". A test to
    // which the RETRIEVE calls matter has to use TakeCalls itself.
    std::erase_if(Calls, [](const std::string& Each) {
      return Each.starts_with("RETRIEVE") || Each.starts_with("Extract") || Each.starts_with("0x");
    });
    return Calls;
  }

  // Each question answers a change by asking for the request that has its id.
  void RequestByQuestionId() {
    // The request is written on each call, but only CHANGED returns success. Tests give a question
    // the value of the request they want as its id, and a question that should ask for nothing an
    // id such as 100 and no CALLBACK flag.
    Driver.OnCallback = [](const Call& Callback) {
      *Callback.Request = Callback.QuestionId;
      return Callback.Action == EFI_BROWSER_ACTION_CHANGED ? EFI_SUCCESS : EFI_UNSUPPORTED;
    };
  }

  // The other driver has a form set with its own GUID and no store. It serves as the target of
  // links and nested showings, and "Elsewhere" or "Over there" on the screen proves that it was
  // reached.
  void InstallOther() {
    Other.Install(SetupFormSet(Form(1, Other.Text(u"Elsewhere"), Action({Other.Text(u"Over there"), 0, 1})),
                               OTHER_FORM_SET_GUID));
  }

  FormDriver Other;
};

// Texts

TEST_F(MenuTest, TextsAreCutAtBlanksLineEndsAndTheWidth) {
  const struct {
    const CHAR16* Text;
    UINTN Width;
    std::u16string Lines;
  } Cases[] = {
      {u"Hello world", 8, u"\uFFF0Hello|\uFFF0world|"},
      {u"Hello world", 4, u"\uFFF0Hell|\uFFF0o|\uFFF0worl|\uFFF0d|"},
      {u"\uFFF0\rab\r\n\ncd", 9, u"\uFFF0ab|\uFFF0|\uFFF0cd|"},
      {u"a\uFFF1xyz", 4, u"\uFFF0a\uFFF1x|\uFFF1yz|"},
      {u"\uFFF1xy", 1, u"\uFFF0\uFFF1x|\uFFF1y|"},
      {u"", 5, u""},
  };
  for (const auto& Case : Cases) {
    std::u16string Lines;
    for (const PoolString& Line : DisplayLinesOf(Case.Text, Case.Width)) {
      Lines += TextOf(Line) + u"|";
    }
    EXPECT_EQ(Lines, Case.Lines);
  }
  // The text is longer than 65535 characters, so a length or position held in 16 bits would give
  // another count than 70'000 / 1000 = 70.
  EXPECT_EQ(DisplayLinesOf(std::u16string(70'000, u'x').c_str(), 1000).size(), 70U);
}

// The text starts in column 3: "12" takes columns 3 and 4, the wide "x" 5 and 6, and "y" comes to
// 7. The result counts the four characters written, neither the markers nor the columns.
TEST_F(MenuTest, MarkersSwitchTheGlyphWidthAndAreNotWritten) {
  EXPECT_EQ(ConsoleWriteAt(3, 2, u"%d\uFFF1x\uFFF0y", 12), 4U);
  EXPECT_EQ(Console.Find("y")->Column, 7U);
}

// An empty text covers no cell and leaves the cursor where it was put; the narrowest box is its corners.
TEST_F(MenuTest, EmptyTextsAndBordersWriteNothing) {
  ConsoleWriteAt(0, 0, u"abc│");
  ConsoleWriteStringAt(1, 0, u"");
  ConsoleWriteString(u"");
  EXPECT_EQ(gST->ConOut->Mode->CursorColumn, 1);
  // The box covers columns 0 and 1 and rows 0 and 1, so the "c" in column 2 and the bar after it
  // have to survive.
  DrawBox(0, 2, 0, 1);
  EXPECT_EQ(Console.Row(0), "┌┐c│");
  EXPECT_EQ(Console.Row(1), "└┘");
}

TEST_F(MenuTest, APopUpIsCentredAndCanTakeALineOfText) {
  gScreenArea = {0, 80, 0, 25};
  // There is room for three characters and the terminator. Of "ax\bbcd" the backspace takes out
  // "x", and "d" finds the buffer full, which leaves "abc". The "?" shows that earlier content is
  // neither offered nor kept.
  std::array<CHAR16, 4> Input{u'?'};
  Console.Type(u"ax\bbcd").Check([&] {
    // The longest line has 23 characters, so the box is 25 wide. Of the 55 columns left over, 28
    // are on its left. The input appears on the second line of text, two rows below the top
    // border.
    EXPECT_EQ(Console.Row(8), std::string(28, ' ') + "┌───────────────────────┐");
    EXPECT_EQ(Console.Row(10), std::string(28, ' ') + "│abc                    │");
  });
  Console.Press(KEY_ENTER).Run([&] {
    EXPECT_SUCCESS(PopUpDialog(false, Input, nullptr, {u"Press ENTER to continue", u" ", u"", u""}));
  });
  EXPECT_EQ(std::u16string(Input.data()), u"abc");
  EXPECT_EQ(PopUpDialog(true, {}, nullptr, {}), EFI_INVALID_PARAMETER);
  EXPECT_EQ(WaitForEventOrTimer(gST->ConIn->WaitForKey, TIMER_SECOND / 2, 0), EFI_TIMEOUT);
}

// Values

TEST_F(MenuTest, NumbersNeitherWrapNorOutgrowTheirWidth) {
  // Bytes 0 to 7 are the largest unsigned number, bytes 8 to 15 get only the top bit, which is the
  // smallest signed number, and byte 16 is zero.
  Driver.Data.assign(64, 0xFF);
  Driver.Data[16] = 0;
  std::ranges::copy(BytesOf(UINT64{1} << 63), &Driver.Data[8]);
  Console.ExpectText("[18446744073709551615]").ExpectText("[-9223372036854775808]");
  // The typed number is 2^64. Its last digit is refused with "!!" and the digits before it stay,
  // so the "4" that follows makes ...614. A step of 10 from there would pass the end of the range
  // and stops at ...615 instead of wrapping. The minimum and maximum of zero set no limit here.
  Console.Press(KEY_ENTER).Type(u"18446744073709551616").ExpectText("!!").Type(u"4\r");
  Console.Press(KEY_PLUS).ExpectText("[18446744073709551615]");
  // "30" fits into a byte and 300 does not, so the last zero is refused and Enter takes 30.
  Choose("Byte").Type(u"300\r").ExpectText("[30]");
  ShowForm({Numeric(At(1, 1, 0), UNSIGNED_64, {0, 0, 10}), Numeric(At(2, 1, 8), EFI_IFR_NUMERIC_SIZE_8, {}),
            Numeric(Named(u"Byte", At(3, 1, 16)), EFI_IFR_DISPLAY_UINT_DEC, {})});
}

TEST_F(MenuTest, ARefusedWriteKeepsTheOldValueAndLeavesNothingPending) {
  // The name doubles as prompt and as the string that names the question's variable in store 2, so
  // each of these questions has a variable to itself.
  const auto InVariable = [&](const CHAR16* Name, EFI_QUESTION_ID Id) {
    return Named(Name, At(Id, 2, Driver.Text(Name)));
  };
  // Both ways of writing have to fail: the variables hold questions 1 to 4, while the password
  // lies in the buffer store and goes through the driver's route.
  RefuseVariableWrites();
  Driver.RouteStatus = EFI_DEVICE_ERROR;
  Console.Press(KEY_SPACE).ExpectText("[ ]");
  Choose("Number").Type(u"7\r").ExpectText("[0]");
  Choose("Pick").Press({KEY_DOWN, KEY_ENTER}).ExpectText("<None>");
  Choose("Word").Type(u"new\r").ExpectNoText("new");
  // The password is typed, confirmed, and what follows is closed with Enter. As the write failed,
  // the dialog asks for a new password again, and only Esc ends it.
  Choose("Secret").Type(u"a\ra\r\r").ExpectText("your new password").Press(KEY_ESC);
  Console.ExpectNoText("Configuration changed").Press(KEY_ESC);
  Driver.Install(
      SetupFormSet({Driver.BufferStore(1, 8), VariableStore(FormDriver::STORE_GUID, 2, EFI_VARIABLE_BOOTSERVICE_ACCESS),
                    Form(1, 0,
                         {CheckBox(InVariable(u"Box", 1)), AnyNumber(InVariable(u"Number", 2)),
                          OneOf(InVariable(u"Pick", 3), U8, {Option(Driver.Text(u"None"), U8, 0), Items(1)}),
                          String(InVariable(u"Word", 4), 0, 4), Password(Named(u"Secret", At(5, 1, 0)), 0, 4)})}));
  EXPECT_EQ(Show(Driver.HiiHandle), EFI_SUCCESS);
}

TEST_F(MenuTest, ValuesWithoutAnOptionAreRepairedOnce) {
  // The 9 in byte 0 matches neither item and becomes the first, 1. The list in bytes 1 to 3 holds
  // 2, 9, 0, and its 9 is unknown. The repair does not keep the 2 in front but fills the list in
  // the order of its options: 1, 2, 0. Each question is reported once, and the repairs count as
  // changes that F10 saves.
  Driver.Data = {9, 2, 9, 0};
  Console.ExpectText("value mismatch").Press(KEY_ENTER).ExpectText("value mismatch").Press(KEY_ENTER);
  Console.ExpectNoText("value mismatch").ExpectText("Configuration changed").Press(KEY_F10);
  ShowForm({OneOf(At(1, 1, 0), U8, Items(2)), OrderedList(At(2, 1, 1), 3, 0, Items(2))});
  EXPECT_THAT(std::span(Driver.Data).first(4), ElementsAre(1, 1, 2, 0));
}

TEST_F(MenuTest, ValuesBeyondRepairAreReportedOnceAndShownWithoutText) {
  // Opening the form brings two reports. Entering the first two questions brings no further one,
  // while entering the third brings its own. The elements of the second list are a byte wide, so
  // its option 0x107 cannot be held, and cut to a byte it would be 7. Nothing is put in place of
  // these values, hence no pending change.
  Driver.Data = {1, 9};
  Console.ExpectText("value mismatch").Press(KEY_ENTER).ExpectText("value mismatch").Press(KEY_ENTER);
  for (const char* Prompt : {"All hidden", "Too wide"}) {
    Choose(Prompt).ExpectNoText("<Item").ExpectNoText("value mismatch");
  }
  MoveTo("No room").ExpectNoText("Configuration changed").Press(KEY_ENTER).ExpectText("value mismatch");
  ShowForm({OneOf(Named(u"All hidden", At(1, 1, 0)), U8, SuppressIf(EFI_IFR_TRUE_OP, Items(2))),
            OrderedList(Named(u"Too wide", At(2, 1, 1)), 2, 0, {Items(1), Option(0, U16, 0x107)}),
            OrderedList(Named(u"No room", At(3, 1, 3)), 0, 0, Items(2))});
}

TEST_F(MenuTest, StepsBelowTheMinimumAreShownButNotStored) {
  // The range is 5 to 9 in steps of 2, and the stored 0 lies below it. One step shows 2, marked
  // with "!!", and Esc brings back the 0. Three steps go through 2 and 4 to 6, the first value in
  // range and so the first to become a change.
  Console.Press(KEY_PLUS).ExpectText("[2]").ExpectText("!!").Press(KEY_ESC).ExpectText("[0]");
  Console.Type(u"+++").ExpectText("[6]").ExpectNoText("!!").ExpectText("Configuration changed");
  ShowForm(Numeric(At(1, 1, 0), EFI_IFR_DISPLAY_UINT_DEC, {5, 9, 2}));
}

// A byte from -5 to 5, shown signed.
TEST_F(MenuTest, SignedNumbersAreSteppedAndTypedWithinTheirRange) {
  // 0xFE is -2 as a signed byte, so one step up gives -1.
  Driver.Data = {0xFE};
  Console.Press(KEY_PLUS).ExpectText("[-1]").Press(KEY_ENTER).Type(u"-3\r").ExpectText("[-3]");
  Console.Press(KEY_ENTER).Type(u"3\r").ExpectText("[3]").Press(KEY_ENTER).Type(u"-6").ExpectText("!!");
  Console.Press(KEY_ESC).ExpectText("[3]").Type(u"++").ExpectText("[5]").Press(KEY_MINUS).ExpectText("[4]");
  // Stepping past an end wraps to the other: from 4 two steps up go through 5 to -5, and one step
  // down from there returns to 5.
  Console.Type(u"++").ExpectText("[-5]").Press(KEY_MINUS).ExpectText("[5]").Press(KEY_F10);
  ShowForm(Numeric(At(1, 1, 0), EFI_IFR_NUMERIC_SIZE_1 | EFI_IFR_DISPLAY_INT_DEC, {0xFB, 5, 1}));
  EXPECT_EQ(Driver.Data[0], 5);
}

TEST_F(MenuTest, SuppressedPartsOfADateOrTimeAreBlank) {
  // Bytes 0 and 1 are the year, 0x07E8 = 2024, followed by month 2 and day 29. The time starts at
  // byte 4. Suppressed parts keep their width and separators, so the others do not move.
  Driver.Data = {0xE8, 0x07, 2, 29, 6, 30, 45};
  Console.ExpectText("[  /29/    ]").ExpectText("[06:  :45]");
  ShowForm({Date(At(1, 1, 0), EFI_QF_DATE_MONTH_SUPPRESS | EFI_QF_DATE_YEAR_SUPPRESS),
            Time(At(2, 1, 4), QF_TIME_MINUTE_SUPPRESS)});
}

// The list has room for two of its three options and stores 2, 1. Cancelling puts these behind the
// option that was not stored, which gives 3, 2, 1. F9 then takes the first two, so 3, 2 is saved.
TEST_F(MenuTest, ACancelledListPutsItsOptionsLastInTheirStoredOrder) {
  Driver.Data = {2, 1};
  Console.Press({KEY_ENTER, KEY_MINUS, KEY_ESC, KEY_F9, KEY_F10});
  ShowForm(OrderedList(At(1, 1, 0), 2, 0, Items(3)));
  EXPECT_THAT(std::span(Driver.Data).first(2), ElementsAre(3, 2));
}

// Only a move changes the list.
TEST_F(MenuTest, AListThatRepeatsAValueIsPickedFromWithoutTheRepeats) {
  Driver.Data = {1, 1, 2, 1};
  // Opening the list and closing it with Enter makes no change, so F10 leaves even the repeated
  // values as they were.
  Console.Press({KEY_ENTER, KEY_ENTER, KEY_F10}).Check([&] {
    EXPECT_THAT(std::span(Driver.Data).first(4), ElementsAre(1, 1, 2, 1));
  });
  // The list offers 1 and 2 once each. The first "-" moves 1 below 2, and the others find it at
  // the end already. Saving the new order writes 2, 1 and fills the two places left with zeros.
  Console.Press(KEY_ENTER).Type(u"----\r").Press(KEY_F10);
  ShowForm(OrderedList(At(1, 1, 0), 4, 0, Items(2)));
  EXPECT_THAT(std::span(Driver.Data).first(4), ElementsAre(2, 1, 0, 0));
}

TEST_F(MenuTest, APickListScrollsAndCutsLongTexts) {
  // The value selects the last of 31 options, so the list opens scrolled to its end, with an arrow
  // for what is above and none for what is below.
  Driver.Data = {31};
  Console.ExpectText("<xxx").Press(KEY_ENTER).ExpectText("xxx...").ExpectText("▲").ExpectNoText("▼");
  // Thirty steps reach the first option. The ten extra ones show that the list stops there instead
  // of wrapping.
  for (int Step = 0; Step < 40; ++Step) {
    Console.Press(KEY_UP);
  }
  // The blank after "Item 1" keeps the search from finding "Item 10" and its like.
  Console.ExpectNoText("▲").ExpectText("▼").Check([&] { EXPECT_EQ(Console.AttributeOf("Item 1 "), 0x3F); });
  Console.Press(KEY_ENTER).ExpectText("<Item 1>");
  ShowForm(OneOf(At(1, 1, 0), U8, {Items(30), Option(Driver.Text(std::u16string(2000, u'x')), U8, 31)}));
}

// Pool runs out after each allocation in turn while a pick list with a text cut short is open and while a list with a
// repeated value is reordered and cancelled, and while a string and a password are typed. The lists and dialogs either
// show or give up, and the form carries on. Waiting for keys takes pool too, so the counts stop well past what the
// lists need rather than at the first clean run.
TEST_F(MenuTest, PickListsGiveUpOrCarryOnWhereverPoolRunsOut) {
  Driver.Install(
      OneForm({OneOf(At(1, 1, 0), U8, {Items(2), Option(Driver.Text(std::u16string(200, u'x')), U8, 3)}),
               OrderedList(At(2, 1, 1), 3, 0, Items(2)), String(At(3, 1, 4), 0, 4), Password(At(4, 1, 12), 0, 4)}));
  for (UINTN Successes = 0; Successes < 300; ++Successes) {
    Driver.Data = {3, 1, 1, 2};
    // The limit is set from a Check, so it counts from the moment the form waits for its first key
    // and spares the opening of the form.
    Console.Check([=] { FailPoolAllocations(Successes); }).Press({KEY_ENTER, KEY_UP, KEY_ENTER, KEY_DOWN, KEY_ENTER});
    Console.Press({KEY_MINUS, KEY_ESC, KEY_DOWN, KEY_ENTER}).Type(u"ab\r").Press({KEY_DOWN, KEY_ENTER});
    // Pool is back before the form is left, so that the question about unsaved changes can be put
    // and answered with "n".
    Console.Type(u"cd\rcd\r").Check([] { RestorePoolAllocations(); });
    Console.Press({KEY_ESC, KEY_ESC}).Type(u"nn");
    // Show has no value when the keys are used up while the browser is still open. A value
    // therefore means that the browser returned, whichever dialogs had given up on the way.
    ASSERT_TRUE(Show(Driver.HiiHandle).has_value()) << Successes;
    // A visit that gave up early leaves keys unread, which would otherwise go to the next one.
    Console.Forget();
    EXPECT_THAT(std::span(Driver.Data).first(4), ElementsAre(3, 1, 1, 2)) << Successes;
  }
}

// Pool runs out for good after each allocation in turn from the moment a pick list opens, with a change pending. Esc
// still closes the list and leaves the form, even where the question about the change cannot be put; the change is
// neither saved nor lost, but kept with its form set.
TEST_F(MenuTest, EscLeavesTheFormWhenPoolRunsOutForGoodInAPickList) {
  Driver.Install(OneForm({CheckBox(Named(u"Box", At(1, 1, 0))), OneOf(Named(u"Pick", At(2, 1, 1)), U8, Items(2))}));
  // Esc asks about the change, and Esc again stays. Once pool is out, a few more must do.
  int ExtraEscs = 0;
  // The function queues itself again, so it needs a name that it can capture, which a lambda held
  // by auto could not do. The limit of six keys makes a browser that ignores Esc end the test with
  // no status instead of keeping it busy for good.
  std::function<void()> EscWhilePoolIsOut = [&] {
    if (PoolAllocationsFailed() && ExtraEscs++ < 6) {
      Console.Press(KEY_ESC).Check(EscWhilePoolIsOut);
    }
  };
  // The loop allows one more allocation each time and ends after the first run in which none
  // failed, so it adapts to however many the browser makes.
  bool Failed = true;
  for (UINTN Successes = 0; Failed; ++Successes) {
    ExtraEscs = 0;
    Driver.Data = {0, 1};
    MoveTo("Box").Press(KEY_SPACE);
    Choose("Pick").Check([=] { FailPoolAllocations(Successes); });
    Console.Press({KEY_DOWN, KEY_ESC, KEY_ESC}).Check(EscWhilePoolIsOut);
    const std::optional<EFI_STATUS> Status = Show(Driver.HiiHandle);
    Failed = PoolAllocationsFailed();
    RestorePoolAllocations();
    Console.Forget();
    // A run without a failure ends with the question about the change still open, so its status is
    // not looked at.
    if (Failed) {
      ASSERT_TRUE(Status == EFI_SUCCESS || Status == EFI_OUT_OF_RESOURCES) << Successes;
      EXPECT_TRUE(AnyRetainedChangesPending()) << Successes;
    }
    EXPECT_THAT(std::span(Driver.Data).first(2), ElementsAre(0, 1)) << Successes;
    // The kept change has to go before the next run, or that run would not start from the stored
    // 0.
    ChangesDiscard(nullptr, nullptr, SCOPE_SYSTEM);
  }
}

// Pool runs out after each allocation in turn, and separately only at each one, while a form with texts, refreshed
// questions, checks, defaults from strings and from the driver, and links by device path is shown again, left for
// another driver's form set and back, edited and refused. The browser carries on or gives up, but never asserts, leaks,
// saves or shows an empty list in another order than its default.
TEST_F(MenuTest, FormsCarryOnOrGiveUpWhereverPoolRunsOut) {
  constexpr EFI_GUID EVENT_GROUP = "3A9D51F6-0E27-4B8C-A1D4-6C5F92E07B13"_guid;
  InstallOther();
  const EFI_STRING_ID Path = Driver.Text(Other.PathText());
  // Both texts are the same, so the condition holds whenever it can be worked out, and the box
  // refuses each submit. This is why the stored data must come out of a visit unchanged.
  const Code SameTexts{StringRef(Driver.Text(u"Same")), StringRef(Driver.Text(u"Same")), EFI_IFR_EQUAL_OP};
  Driver.OnCallback = [this](const Call& Callback) {
    CHAR16 Elements[] = u"OFFSET=1&WIDTH=1&VALUE=07";
    UINTN Size = sizeof(Elements);
    if (Callback.Action == EFI_BROWSER_ACTION_CHANGING) {
      // The false makes this a write: the driver sets byte 1, the one that the box named Refused
      // lies in, in the browser's data while the browser is still handling the change.
      Browser->BrowserCallback(Browser, &Size, Elements, false, nullptr, nullptr);
    }
    return EFI_SUCCESS;
  };
  const Code Forms = OneForm(
      {Goto(Named(u"Again", At(1)), 1), GotoQuestion(Named(u"By path", At(2)), {0, 1, OTHER_FORM_SET_GUID, Path}),
       Text(Driver.Text(u"Label"), Driver.Text(u"Help"), Driver.Text(u"Second text")),
       AnyNumber(Named(u"Watched", At(3, 1, 0)), U8, {RefreshOn(EVENT_GROUP), Refresh(1)}),
       SuppressIf({Uint8(1), QuestionRef3(Path, ZERO_GUID), EFI_IFR_NOT_OP}, Subtitle(Driver.Text(u"Maybe"))),
       CheckBox(Named(u"Refused", At(4, 1, 1, CALLBACK)), 0, NoSubmitIf(Driver.Text(u"Not so"), SameTexts)),
       String(At(5, 1, 2), 0, 4, 0, ComputedDefault(StringRef(Driver.Text(u"Word")))),
       OrderedList(At(6, 1, 16), 2, 0, Items(2))});
  // The list's default puts its second item first.
  Driver.OnExtract = [Defaults = u"&" + Driver.DataHeader() + u"&ALTCFG=0000&OFFSET=0010&WIDTH=0002&VALUE=0102"](
                         std::u16string& Answer) { Answer += Defaults; };
  // The list's two rows, below the check box and the string, hold its default order, though perhaps only in part.
  const auto ExpectDefaultOrder = [this] {
    const auto CheckBox = Console.Find("   Refused ");
    // The default names offset 0x10, which is the list's byte 16. Its VALUE=0102 is a number whose
    // low byte comes first in the store, so byte 16 gets 2 and byte 17 gets 1, and Item 2 stands
    // on the upper row.
    for (const auto& [Below, Item] : {std::pair{2, "<Item 2>"}, std::pair{3, "<Item 1>"}}) {
      // When the form could not be shown there is no check box to count from. The empty row then
      // passes, as does a list without its rows.
      const std::string Row = CheckBox ? Console.Row(CheckBox->Row + Below) : "";
      EXPECT_TRUE(Row.find("<Item") == std::string::npos || Row.find(Item) != std::string::npos) << Console.Text();
    }
  };
  // The list's bytes, 16 and 17, stay zero. An empty list is what makes the browser use the
  // default order.
  std::vector<UINT8> Stored(64, 0);
  Stored[0] = 1;
  Driver.Install(Forms);
  bool Failed = false;
  // This runs twice in a visit: from a key near the end, and after Show in case the browser
  // returned before reaching that key. Failed therefore gathers both results instead of taking the
  // last.
  const auto StopFailing = [&] {
    Failed = Failed || PoolAllocationsFailed();
    RestorePoolAllocations();
  };
  // Successes is the number of allocations that go well before the first that fails, and Failures
  // is how many fail from there on. With 0 and 0 nothing fails.
  const auto Visit = [&](UINTN Successes, UINTN Failures) {
    Driver.Data = Stored;
    Failed = false;
    Console.Check([=] { FailPoolAllocations(Successes, Failures); }).Press(KEY_ENTER).Check(ExpectDefaultOrder);
    Console.Press({KEY_DOWN, KEY_ENTER, KEY_ESC}).Check(ExpectDefaultOrder);
    Console.Press({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_SPACE, KEY_F10, KEY_ENTER, KEY_ENTER, KEY_F9});
    // Defaults that F9 could not load are reported.
    Console.Check([&] {
      StopFailing();
      if (Console.Shows("Failed to Default Setting")) {
        Console.Press(KEY_ENTER);
      }
    });
    Console.Press(KEY_ESC).Type(u"n");
    const std::optional<EFI_STATUS> Status = Show(Driver.HiiHandle);
    StopFailing();
    Console.Forget();
    // The package list keeps a text for each string question of each parse, so it is put back after each visit.
    Driver.Update(Forms);
    return Status;
  };
  // The first two showings make what the browser keeps for good.
  for (int Warming = 0; Warming < 2; ++Warming) {
    ASSERT_EQ(Visit(0, 0), EFI_SUCCESS);
  }
  // The count is taken only after the warm-up showings, so blocks that the browser keeps for good
  // are not mistaken for leaks.
  const UINTN Blocks = LivePoolBlocks();
  // With MAX_UINTN pool stays out from the chosen allocation on, while with 1 the next allocation
  // works again. The second way reaches code that goes on after a failure. Each pass ends with the
  // first visit that meets no failure.
  for (const UINTN Failures : {MAX_UINTN, UINTN{1}}) {
    UINTN Successes = 0;
    do {
      const std::optional<EFI_STATUS> Status = Visit(Successes, Failures);
      // Running out of pool is accepted as a result only if an allocation did fail in this visit.
      ASSERT_TRUE(Status == EFI_SUCCESS || (Failed && Status == EFI_OUT_OF_RESOURCES)) << Successes << " " << Failures;
      EXPECT_EQ(Driver.Data, Stored) << Successes;
      // A form set kept without changes may go early.
      ASSERT_LE(LivePoolBlocks(), Blocks) << Successes;
      ++Successes;
    } while (Failed);
  }
}

// The menu

TEST_F(MenuTest, AnOptionTallerThanThePageCanBePassedEitherWay) {
  Console.Press({KEY_DOWN, KEY_PAGE_UP, KEY_DOWN, KEY_DOWN, KEY_DOWN});
  // The page has 15 rows, from 4 to 18. The list takes 30, the subtitle one, and Commit is the
  // 32nd row of the form, so it stands on the bottom row of a page that begins with Item 18. Two
  // more steps pass Discard and wrap round to the top.
  ExpectHighlight("Commit", 18).Press({KEY_DOWN, KEY_DOWN});
  ExpectHighlight("<Item 1>", 4).Press({KEY_UP, KEY_ENTER, KEY_UP, KEY_UP});
  ExpectHighlight("<Item 1>", 4);
  ShowForm({OrderedList(At(1, 1, 0), 30, 0, Items(30)), Subtitle(Driver.Text(u" ")), Action(Named(u"Commit", At(2))),
            Action(Named(u"Discard", At(3)))});
}

// The list is one row taller than the page and the form has nothing else to select. The keys may
// scroll it, but PageUp has to bring its first row back with the highlight on it.
TEST_F(MenuTest, ATallOptionAloneKeepsTheHighlight) {
  Console.Press({KEY_UP, KEY_DOWN, KEY_PAGE_DOWN, KEY_PAGE_UP});
  ExpectHighlight("<Item 1>", 4);
  ShowForm(OrderedList(At(1, 1, 0), 16, 0, Items(16)));
}

// Each tall option is met three ways: as the top of the page, below another option, and as the form's last.
TEST_F(MenuTest, AWalkDownAndUpShowsEveryRowOfEveryOption) {
  std::u16string Lines;
  for (int Line = 1; Line <= 30; ++Line) {
    Lines += u"L" + std::u16string(PoolFormat(u"%d", Line).get()) + u"x\n";
  }
  std::string Seen;
  const auto Walk = [&](EFI_INPUT_KEY Key) {
    for (int Step = 0; Step < 20; ++Step) {
      // The screen is gathered after each single step, so a row that a step jumps over is missing
      // from Seen even if later pages are right.
      Console.Press(Key).Check([&] { Seen += Console.Text(); });
    }
  };
  Driver.Data.assign(64, 0);
  // Bytes 0 to 39 hold the first list, byte 40 the check box and bytes 41 to 60 the second list.
  // Both lists are full and valid, so no mismatch report gets in the way of the walk.
  std::iota(Driver.Data.begin(), Driver.Data.begin() + 40, 1);
  std::iota(Driver.Data.begin() + 41, Driver.Data.begin() + 61, 1);
  Walk(KEY_DOWN);
  Walk(KEY_UP);
  Console.Press(KEY_ESC);
  ShowForm({OrderedList(At(1, 1, 0), 40, 0, Items(40)), Text(Driver.Text(Lines)), CheckBox(Named(u"Box", At(2, 1, 40))),
            OrderedList(At(3, 1, 41), 20, 0, Items(20))});
  std::vector<std::string> Missing;
  for (int Row = 1; Row <= 40; ++Row) {
    for (std::string Text : {"<Item " + std::to_string(Row) + ">", "L" + std::to_string(Row) + "x"}) {
      if (Row <= 30 || Text[0] == '<') {
        if (Seen.find(Text) == std::string::npos) {
          Missing.push_back(Text);
        }
      }
    }
  }
  EXPECT_THAT(Missing, testing::IsEmpty());
}

TEST_F(MenuTest, PageDownOnALastPageThatBeginsInsideAnOptionOnlyMovesTheHighlight) {
  Console.Press({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_UP});
  // The form has 32 rows and the page 15, so the last page begins with Item 18, inside the list.
  // There is nothing below to scroll to, and PageDown only goes from Next to Last.
  ExpectHighlight("Next", 17).ExpectText("<Item 18>").Press(KEY_PAGE_DOWN);
  ExpectHighlight("Last", 18).ExpectText("<Item 18>");
  ShowForm({OrderedList(At(1, 1, 0), 30, 0, Items(30)), Action(Named(u"Next", At(2))), Action(Named(u"Last", At(3)))});
}

TEST_F(MenuTest, ACancelledDialogLeavesAScrolledPageAsItWas) {
  // List and number make 16 rows, one more than the page. Moving to the number pushes Item 1 off
  // the top, and the dialog must not bring it back when it closes.
  Console.Press(KEY_DOWN).ExpectNoText("<Item 1>").Press({KEY_ENTER, KEY_ESC}).ExpectNoText("<Item 1>");
  ExpectHighlight("Number", 18);
  ShowForm({OrderedList(At(1, 1, 0), 15, 0, Items(15)), AnyNumber(Named(u"Number", At(2)))});
}

TEST_F(MenuTest, PageDownStaysOnALastPageWithNothingToSelect) {
  // The form has 17 rows, so the last page is left with subtitles only. PageDown still goes there,
  // and again after Up, though nothing on that page can take the highlight.
  Console.Press({KEY_PAGE_DOWN, KEY_UP, KEY_PAGE_DOWN}).ExpectNoText("Action");
  ShowForm({OrderedList(At(1, 1, 0), 13, 0, Items(13)), Action(Named(u"Action", At(2))), Subtitle(0), Subtitle(0),
            Subtitle(0)});
}

TEST_F(MenuTest, AnEmptyFormAnswersOnlyEscAndSurvivesCancellingIt) {
  // Space sets the box to 1, which is the very value that suppresses it, so the form becomes empty
  // with a change pending. The keys up to F10 do nothing. The first Esc asks about the change, the
  // second takes the question away, "x" is ignored, and the third Esc asks again for "n" to leave.
  Console.Press(KEY_SPACE).Press({KEY_ENTER, KEY_PLUS, KEY_DOWN, KEY_F10, KEY_ESC, KEY_ESC});
  Console.ExpectNoText("Changes have not saved").Press({CharKey(u'x'), KEY_ESC}).Type(u"n");
  EXPECT_EQ(ShowForm(SuppressIf(EqIdVal(1, 1), CheckBox(At(1, 1, 0)))), EFI_SUCCESS);
}

TEST_F(MenuTest, AFrontPageHasABannerAndIsNotLeftByEsc) {
  QUESTION Box = Named(u"Box", At(1, 1, 0));
  Box.Help = Driver.Text(u"One\nTwo\nThree\nFour\nFive");
  Driver.Install(SetupFormSet({SubClass(IFR_SUBCLASS_FRONT_PAGE), Driver.BufferStore(1, 1),
                               Form(1, 0, {Banner(Driver.Text(u"Maker"), 1, IFR_BANNER_ALIGN_RIGHT), CheckBox(Box)})}));
  // This leaves three rows, too few for pages of help.
  const EFI_SCREEN_DESCRIPTOR Area{0, 80, 0, 16};
  Console.Press({KEY_ESC, KEY_SPACE}).Type(u"d").ExpectText("Three").ExpectNoText("More").ExpectNoText("┌");
  ExpectHighlight("[ ]", 7);
  // No value means that the keys ran out with the form still open, so Esc did not leave it.
  EXPECT_EQ(Show(Driver.HiiHandle, &Area), std::nullopt);
  EXPECT_EQ(Console.Row(1), std::string(53, ' ') + "Maker");
}

TEST_F(MenuTest, AHotKeyCanExitThroughTheExitHandler) {
  // The variable is static so that the handler can set it without a capture, since only a lambda
  // without captures converts to a plain function pointer.
  static bool Called = false;
  const EFI_INPUT_KEY Key = ScanKey(SCAN_F2);
  Control->SetSettingScope(SCOPE_SYSTEM);
  Control->SetExitHandler([] { Called = true; });
  Control->RegisterBrowserHotKey(&Key, KEY_ACTION_SUBMIT | KEY_ACTION_RESET | KEY_ACTION_EXIT, 0, u"F2=Done");
  Console.Press(KEY_SPACE).Check([&] { EXPECT_EQ(Console.Find("F2=Done")->Column, 2U); }).Press(Key);
  EXPECT_EQ(ShowForm(CheckBox(At(1, 1, 0))), EFI_SUCCESS);
  EXPECT_TRUE(Called);
  EXPECT_EQ(Driver.Data[0], 1);
  EXPECT_EQ(Request, EFI_BROWSER_ACTION_REQUEST_RESET);
}

TEST_F(MenuTest, AHotKeyFinishesAlthoughItsSubmitUnregistersIt) {
  const EFI_INPUT_KEY Key = ScanKey(SCAN_F2);
  Control->RegisterBrowserHotKey(&Key, KEY_ACTION_SUBMIT | KEY_ACTION_EXIT, 0, u"F2=Done");
  // The driver takes the hot key away while the submit that the key started is still running. The
  // exit that belongs to the same key press has to follow all the same.
  Driver.OnRoute = [&] { Control->RegisterBrowserHotKey(&Key, KEY_ACTION_UNREGISTER, 0, nullptr); };
  Console.Press(KEY_SPACE).Press(Key);
  EXPECT_EQ(ShowForm(CheckBox(At(1, 1, 0))), EFI_SUCCESS);
  EXPECT_EQ(Driver.Data[0], 1);
}

TEST_F(MenuTest, AtFormScopeHotKeysAndEscConcernTheShownFormOnly) {
  const EFI_INPUT_KEY Undo = ScanKey(SCAN_F2);
  const EFI_INPUT_KEY Back = ScanKey(SCAN_F3);
  Control->SetSettingScope(SCOPE_FORM);
  Control->RegisterBrowserHotKey(&Undo, KEY_ACTION_DISCARD, 0, u"F2=Undo");
  Control->RegisterBrowserHotKey(&Back, KEY_ACTION_EXIT, 0, u"F3=Back");
  Driver.Install(SetupFormSet({Driver.BufferStore(1, 2),
                               Form(1, 0, {CheckBox(Named(u"Outer", At(1, 1, 0))), Goto(Named(u"On", At(2)), 2)}),
                               Form(2, 0, Numeric(At(3, 1, 1), EFI_IFR_DISPLAY_UINT_DEC, {0, 9, 1}, Default(U8, 5)))}));

  Console.Press(KEY_SPACE);
  // The undo and F10 reach only form 2. The default 5 is dropped again, then 1 is saved, while
  // Outer on form 1 stays pending and its byte stays 0.
  Choose("On").Press(KEY_F9).ExpectText("[5]").Press(Undo).ExpectText("[0]").Press({KEY_PLUS, KEY_F10});
  Console.Check([&] { EXPECT_THAT(Driver.Data, ElementsAre(0, 1)); });
  // This time the number goes to 2. Esc asks and Esc again stays, then the exit key goes back to
  // form 1 and drops the 2. That is why the number reads 1 on return, while Outer is still ticked
  // and is saved by the "y" at the end.
  Console.Press({KEY_PLUS, KEY_ESC}).ExpectText("Changes have not saved").Press({KEY_ESC, Back});
  ExpectValue("Outer", "[X]").Press(KEY_ENTER).ExpectText("[1]").Press({KEY_ESC, KEY_ESC}).Type(u"y");
  EXPECT_EQ(Show(Driver.HiiHandle), EFI_SUCCESS);
  EXPECT_THAT(Driver.Data, ElementsAre(1, 1));
  EXPECT_EQ(Request, EFI_BROWSER_ACTION_REQUEST_NONE);
}

TEST_F(MenuTest, ChangesLeftAtSystemScopeAreAskedAboutByTheReminder) {
  Control->SetSettingScope(SCOPE_SYSTEM);
  // At system scope Esc leaves without a question although the box was changed. The change is kept
  // until ConfirmPendingChanges asks, and that question is not closed by Esc but waits for an
  // answer.
  Console.Press({KEY_SPACE, KEY_ESC});
  EXPECT_EQ(ShowForm(CheckBox(At(1, 1, 0))), EFI_SUCCESS);
  Console.Press(KEY_ESC).ExpectText("Save Changes or not?").Type(u"y");
  Console.Run([&] { EXPECT_EQ(Control->ConfirmPendingChanges(), REMINDER_SAVED); });
  EXPECT_EQ(Driver.Data[0], 1);
}

// Drivers

TEST_F(MenuTest, ALinkToAMissingFormTellsTheDriverAndEndsTheBrowser) {
  Console.Press(KEY_SPACE);
  Choose("Leave");
  EXPECT_EQ(ShowForm({CheckBox(At(1, 1, 0, CALLBACK)), Goto(Named(u"Leave", At(2, 0, 0, CALLBACK)), 99),
                      DisableIf(EqIdValList(1, {0, 1}), Action(At(3, 0, 0, CALLBACK)))}),
            EFI_NOT_FOUND);
  // Question 3 is missing from the calls because question 1, a check box, is either 0 or 1, and
  // both disable it. The link gets CHANGING but no CHANGED, as its target does not exist. Both
  // remaining questions still hear that the form closes.
  EXPECT_THAT(TakeEvents(), ElementsAre("FORM_OPEN 1", "FORM_OPEN 2", "CHANGING 1 = 1", "CHANGED 1 = 1", "CHANGING 2",
                                        "FORM_CLOSE 1", "FORM_CLOSE 2"));
}

TEST_F(MenuTest, ADriverGetsAValueToReadForAListWithoutOptions) {
  std::vector<EFI_BROWSER_ACTION> Actions;
  Driver.OnCallback = [&](const Call& Callback) {
    Actions.push_back(Callback.Action);
    // A driver may read as many elements as the list has places, here three of up to eight bytes
    // each. The value must therefore be there and be zero over all 24 bytes on each call, even
    // with nothing to pick.
    const auto* Elements = reinterpret_cast<const UINT64*>(Callback.Value);
    EXPECT_TRUE(Elements != nullptr && Elements[0] == 0 && Elements[1] == 0 && Elements[2] == 0);
    return EFI_SUCCESS;
  };
  Console.Press({KEY_ENTER, KEY_ESC});
  ShowForm(OrderedList(At(1, 1, 0, CALLBACK), 3, 0, {}));
  EXPECT_THAT(Actions,
              ElementsAre(EFI_BROWSER_ACTION_FORM_OPEN, EFI_BROWSER_ACTION_RETRIEVE, EFI_BROWSER_ACTION_CHANGING,
                          EFI_BROWSER_ACTION_CHANGED, EFI_BROWSER_ACTION_RETRIEVE, EFI_BROWSER_ACTION_FORM_CLOSE));
}

// The conditions of each question see what the driver answered for those before it, even where they enclose both.
TEST_F(MenuTest, AValueThatTheDriverGivesOneQuestionDisablesTheNextUnderTheSameCondition) {
  Driver.OnCallback = [](const Call& Callback) {
    if (Callback.Action != EFI_BROWSER_ACTION_RETRIEVE || Callback.QuestionId != 1) {
      return EFI_UNSUPPORTED;
    }
    Callback.Value->b = 1;
    return EFI_SUCCESS;
  };
  Console.Press(KEY_ESC);
  EXPECT_EQ(ShowForm(DisableIf(EqIdVal(1, 1), {CheckBox(At(1, 1, 0, CALLBACK)), CheckBox(At(2, 1, 1, CALLBACK))})),
            EFI_SUCCESS);
  // TakeEvents would remove the RETRIEVE calls, which are the point here: both questions hear
  // FORM_OPEN, but once question 1 has become 1, question 2 is disabled and is not asked for a
  // value.
  std::vector<std::string> Calls = Driver.TakeCalls();
  std::erase_if(Calls, [](const std::string& Each) { return Each.starts_with("Extract"); });
  EXPECT_THAT(Calls, ElementsAre("FORM_OPEN 1", "FORM_OPEN 2", "RETRIEVE 1"));
}

TEST_F(MenuTest, AnActionCountsOnlyWhenItsDriverTakesItsConfigurationString) {
  const EFI_STRING_ID Configuration = Driver.Text(u"");
  Driver.Install(OneForm({Action(Named(u"No text", At(1, 0, 0, CALLBACK)), 999),
                          Action(Named(u"Send", At(2, 0, 0, CALLBACK)), Configuration)}));
  // The form needs the id of the string before the driver is installed, so the string starts out
  // empty and gets its text here.
  HiiStringSet(Driver.HiiHandle, Configuration, (Driver.NamedHeader() + u"&Mode=07").c_str(), nullptr);
  Driver.RouteStatus = EFI_DEVICE_ERROR;
  Choose("No text");
  // The first press is refused by the route and brings no callback. The second goes through, and
  // only then do CHANGING and CHANGED follow. The action whose string id is 999 causes no call at
  // all.
  Choose("Send").Check([&] { Driver.RouteStatus = EFI_SUCCESS; }).Press(KEY_ENTER);
  Show(Driver.HiiHandle);
  EXPECT_THAT(TakeEvents(), ElementsAre("FORM_OPEN 1", "FORM_OPEN 2", "Route <Named>&Mode=07", "Route <Named>&Mode=07",
                                        "CHANGING 2", "CHANGED 2"));
}

// Only a change that went through makes a reset due.
TEST_F(MenuTest, APasswordThatItsDriverRefusesIsNoChangeAndLeavesNoText) {
  std::vector<EFI_STRING_ID> Ids;
  std::vector<std::u16string> Offered;
  Driver.OnCallback = [&](const Call& Callback) {
    if (Callback.Action != EFI_BROWSER_ACTION_CHANGING) {
      return EFI_UNSUPPORTED;
    }
    Ids.push_back(Callback.Value->string);
    // The text is read during the callback because the browser empties the string afterwards, as
    // is checked for each password below.
    Offered.push_back(TextOf(HiiStringGet(Driver.HiiHandle, Ids.back())));
    return Offered.back() == u"weak" ? EFI_ACCESS_DENIED : EFI_SUCCESS;
  };
  Driver.Install(OneForm(Password(At(1, 0, 0, CALLBACK | EFI_IFR_FLAG_RESET_REQUIRED), 0, 8)));
  for (const auto& [Keys, Expected] : {std::pair{u"\rweak\rweak\r", EFI_BROWSER_ACTION_REQUEST_NONE},
                                       std::pair{u"\rgood\rgood\r", EFI_BROWSER_ACTION_REQUEST_RESET}}) {
    Console.Type(Keys).ExpectNoText("Please confirm").Press(KEY_ESC);
    EXPECT_EQ(Show(Driver.HiiHandle), EFI_SUCCESS);
    EXPECT_EQ(Request, Expected);
    EXPECT_EQ(TextOf(HiiStringGet(Driver.HiiHandle, Ids.back())), u"");
  }
  // Each round offers two texts: an empty one when the dialog opens, then the new password once it
  // has been confirmed.
  EXPECT_THAT(Offered, ElementsAre(u"", u"weak", u"", u"good"));
}

// A driver may answer with any string of its own; the question takes its text and leaves the string alone.
TEST_F(MenuTest, AStringThatADriverAnswersWithIsCopiedAndNotChanged) {
  const EFI_STRING_ID Other = Driver.Text(u"Other");
  const EFI_STRING_ID Preset = Driver.Text(u"Preset");
  Driver.OnCallback = [&, IsFirst = true](const Call& Callback) mutable {
    // Only the first RETRIEVE is answered. The browser may ask again after a change, and a second
    // answer would hide whether the question kept its own text.
    if (Callback.Action == EFI_BROWSER_ACTION_RETRIEVE && std::exchange(IsFirst, false)) {
      Callback.Value->string = Other;
      return EFI_SUCCESS;
    }
    if (Callback.Action == EFI_BROWSER_ACTION_DEFAULT_STANDARD) {
      Callback.Value->string = Preset;
      return EFI_SUCCESS;
    }
    return EFI_UNSUPPORTED;
  };
  ExpectValue("Word", "Other");
  MoveTo("[ ]").Press(KEY_SPACE).ExpectText("Other").ExpectText("[X]");
  Console.Press(KEY_F9);
  ExpectValue("Word", "Preset").Press({KEY_F10, KEY_ESC});
  EXPECT_EQ(ShowForm({String(Named(u"Word", At(1, 1, 0, CALLBACK)), 0, 8),
                      CheckBox({.Prompt = Other, .QuestionId = 2, .VarStoreId = 1, .VarStoreInfo = 20})}),
            EFI_SUCCESS);
  // The string Other is also the prompt of the check box, so writing the new value into it would
  // have changed the form as well.
  EXPECT_EQ(TextOf(HiiStringGet(Driver.HiiHandle, Other)), u"Other");
  EXPECT_EQ(TextOf(HiiStringGet(Driver.HiiHandle, Preset)), u"Preset");
  EXPECT_EQ(std::u16string(reinterpret_cast<const CHAR16*>(Driver.Data.data())), u"Preset");
}

// A driver that checks each change before it is made refuses some: the user sees the old value again, and neither a
// save nor a reset carries the refused one.
TEST_F(MenuTest, AChangeThatTheDriverRefusesLeavesTheOldValue) {
  Driver.OnCallback = [](const Call& Callback) {
    return Callback.Action == EFI_BROWSER_ACTION_CHANGING ? EFI_ACCESS_DENIED : EFI_UNSUPPORTED;
  };
  // Byte 2 holds a value that Pick offers. With 0 there, the form would open with a mismatch
  // report and a repair that counts as a change.
  Driver.Data = {0, 0, 1, 0};
  Choose("Num").Type(u"5\r");
  MoveTo("Box").Press(KEY_SPACE);
  Choose("Pick").Press({KEY_DOWN, KEY_ENTER});
  Choose("Word").Type(u"new\r");
  for (const auto& [Prompt, Value] : {std::pair{"Num", "[0]"}, {"Box", "[ ]"}, {"Pick", "<Item 1>"}, {"Word", "_"}}) {
    ExpectValue(Prompt, Value);
  }
  // Esc leaves at once, as nothing is pending.
  Console.ExpectNoText("Configuration changed").Press({KEY_F10, KEY_ESC});
  EXPECT_EQ(ShowForm({AnyNumber(Named(u"Num", At(1, 1, 0, CALLBACK))),
                      CheckBox(Named(u"Box", At(2, 1, 1, CALLBACK | EFI_IFR_FLAG_RESET_REQUIRED))),
                      OneOf(Named(u"Pick", At(3, 1, 2, CALLBACK)), U8, Items(2)),
                      String(Named(u"Word", At(4, 1, 4, CALLBACK)), 0, 4)}),
            EFI_SUCCESS);
  EXPECT_THAT(std::span(Driver.Data).first(6), ElementsAre(0, 0, 1, 0, 0, 0));
  EXPECT_EQ(Request, EFI_BROWSER_ACTION_REQUEST_NONE);
  // F10 with nothing pending does not even call the driver's route.
  EXPECT_THAT(TakeEvents(), testing::Not(testing::Contains(testing::StartsWith("Route"))));
}

TEST_F(MenuTest, ADriverCanAskToSaveDiscardLeaveOrReset) {
  RequestByQuestionId();
  const auto Asking = [&](const CHAR16* Prompt, EFI_BROWSER_ACTION_REQUEST Wanted) {
    return Action(Named(Prompt, At(static_cast<EFI_QUESTION_ID>(Wanted), 0, 0, CALLBACK)));
  };
  Console.Press(KEY_SPACE);
  // Drop takes back the tick that Space made. Box is then ticked again, and Apply saves it, so
  // Restart finds nothing pending to drop.
  Choose("Drop").ExpectText("[ ]");
  Choose("Box");
  Choose("Apply").ExpectNoText("Configuration changed");
  Choose("Restart");
  EXPECT_EQ(ShowForm({CheckBox(Named(u"Box", At(100, 1, 0))), Asking(u"Drop", EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD),
                      Asking(u"Apply", EFI_BROWSER_ACTION_REQUEST_FORM_APPLY),
                      Asking(u"Restart", EFI_BROWSER_ACTION_REQUEST_RESET)}),
            EFI_SUCCESS);
  EXPECT_EQ(Driver.Data[0], 1);
  EXPECT_EQ(Request, EFI_BROWSER_ACTION_REQUEST_RESET);
}

// Defaults, or a change to a question that needs a reset, make a reset due only once they are saved.
TEST_F(MenuTest, OnlyASavedChangeAsksForAReset) {
  // The cases build on each other. The byte has to stay 0 through the two answers of "n", so that
  // F9 and Space are a change each time, and only the last case stores 1.
  const struct {
    EFI_INPUT_KEY Change;
    const char16_t* Answer;
    EFI_BROWSER_ACTION_REQUEST Expected;
  } Cases[] = {{KEY_F9, u"n", EFI_BROWSER_ACTION_REQUEST_NONE},
               {KEY_SPACE, u"n", EFI_BROWSER_ACTION_REQUEST_NONE},
               {KEY_SPACE, u"y", EFI_BROWSER_ACTION_REQUEST_RESET}};
  Driver.Install(OneForm(CheckBox(At(1, 1, 0, EFI_IFR_FLAG_RESET_REQUIRED), EFI_IFR_CHECKBOX_DEFAULT)));
  for (const auto& Case : Cases) {
    Console.Press({Case.Change, KEY_ESC}).ExpectText("Changes have not saved").Type(Case.Answer);
    EXPECT_EQ(Show(Driver.HiiHandle), EFI_SUCCESS);
    EXPECT_EQ(Request, Case.Expected) << Case.Change.ScanCode << " " << static_cast<char>(Case.Answer[0]);
  }
  EXPECT_EQ(Driver.Data[0], 1);
}

TEST_F(MenuTest, AValueThatTheDriverWritesIsSavedLikeTheUsers) {
  Driver.OnCallback = [](const Call& Callback) {
    // The buffer stands for the whole store, but the request names only offset 1, so the 7 reaches
    // Other and the zero in front of it is not written.
    std::array<UINT8, 2> Data{0, 7};
    if (Callback.Action == EFI_BROWSER_ACTION_CHANGED) {
      EXPECT_TRUE(HiiBrowserDataWrite(&FormDriver::STORE_GUID, FormDriver::STORE_NAME, Data.size(), Data.data(),
                                      u"&OFFSET=1&WIDTH=1"));
    }
    return EFI_SUCCESS;
  };
  Choose("Set");
  ExpectValue("Other", "[7]").Press(KEY_ESC).ExpectText("Changes have not saved").Type(u"y");
  EXPECT_EQ(ShowForm({Action(Named(u"Set", At(1, 0, 0, CALLBACK))), AnyNumber(Named(u"Other", At(2, 1, 1)))}),
            EFI_SUCCESS);
  EXPECT_EQ(Driver.Data[1], 7);
}

// Halvane's pages leave the browser by asking from a callback to exit; what the user left pending there is dropped.
TEST_F(MenuTest, AnExitOrResetThatADriverAsksForDropsThePendingChanges) {
  RequestByQuestionId();
  for (const EFI_BROWSER_ACTION_REQUEST Wanted : {EFI_BROWSER_ACTION_REQUEST_EXIT, EFI_BROWSER_ACTION_REQUEST_RESET}) {
    Driver.Install(
        OneForm({AnyNumber(Named(u"Num", At(100, 1, 0))), CheckBox(Named(u"Box", At(Wanted, 1, 1, CALLBACK)))}));
    Choose("Num").Type(u"5\r");
    MoveTo("Box").Press(KEY_SPACE);
    EXPECT_EQ(Show(Driver.HiiHandle), EFI_SUCCESS);
    EXPECT_EQ(Request, Wanted == EFI_BROWSER_ACTION_REQUEST_RESET ? Wanted : EFI_BROWSER_ACTION_REQUEST_NONE);
    // The second showing finds out whether anything was kept: both questions show their stored
    // values, and F10 has nothing to save.
    ExpectValue("Num", "[0]");
    ExpectValue("Box", "[ ]").ExpectNoText("Configuration changed").Press({KEY_F10, KEY_ESC});
    EXPECT_EQ(Show(Driver.HiiHandle), EFI_SUCCESS);
    EXPECT_THAT(std::span(Driver.Data).first(2), ElementsAre(0, 0));
    Driver.Uninstall();
  }
}

TEST_F(MenuTest, TheFormStaysWhenTheUserCancelsALeaveThatTheDriverAskedFor) {
  RequestByQuestionId();
  Driver.Install(
      SetupFormSet({Driver.BufferStore(1, 1),
                    Form(1, 0, Action(Named(u"Out", At(EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT, 0, 0, CALLBACK)))),
                    Form(2, 0, CheckBox(At(100, 1, 0)))}));
  // The only stored question is on form 2, so discarding form 1 does not settle what F9 loaded
  // there, and leaving has to ask first. Esc at that question calls off the driver's leave too.
  Console.Press({KEY_F9, KEY_ENTER}).ExpectText("Changes have not saved").Press(KEY_ESC);
  ExpectHighlight("Out");
  EXPECT_EQ(Show(Driver.HiiHandle), std::nullopt);
}

TEST_F(MenuTest, RewrittenFormsAreParsedAgainWithoutOpeningTwice) {
  // The question takes part in each version of the form unchanged, so the browser can recognise it
  // after the new parse and send no second FORM_OPEN.
  const Code Trigger = AnyNumber(At(1, 1, 0, CALLBACK), U8, Refresh(2));
  const CHAR16* News[] = {u"After a refresh", u"After an edit"};
  Driver.OnCallback = [&, Count = 0](const Call& Callback) mutable {
    if (Callback.Action == EFI_BROWSER_ACTION_CHANGING) {
      // Count picks the next text on each CHANGING. News needs an entry for each such call that
      // the test causes, here one for the refresh and one for the edit.
      Driver.Update(OneForm({Trigger, Subtitle(Driver.Text(News[Count++]))}));
    }
    return EFI_UNSUPPORTED;
  };
  // With a refresh every two seconds, three seconds contain exactly one.
  Console.Pause(3 * TIMER_SECOND).ExpectText("After a refresh").Press(KEY_PLUS).ExpectText("After an edit");
  Console.ExpectText("[1]");
  ShowForm(Trigger);
  EXPECT_THAT(TakeEvents(), ElementsAre("FORM_OPEN 1", "CHANGING 1 = 0", "CHANGING 1 = 1", "CHANGED 1 = 1"));
}

// A driver may answer the callback after a refresh with a value of its own, which is then what the user sees and saves.
TEST_F(MenuTest, ARefreshedValueThatTheDriverReplacesIsShownAsItIsSaved) {
  Driver.OnCallback = [](const Call& Callback) {
    if (Callback.Action != EFI_BROWSER_ACTION_CHANGING) {
      return EFI_UNSUPPORTED;
    }
    Callback.Value->u8 = 104;
    return EFI_SUCCESS;
  };
  Driver.Data = {50, 0};
  // Box is changed first, so that a change of the user's is pending when the refresh comes. One
  // and a half seconds contain one refresh, which reads 50 and is answered with 104.
  MoveTo("Box").Press(KEY_SPACE).Pause(TIMER_SECOND * 3 / 2);
  ExpectValue("Live", "[104]").Press(KEY_F10);
  ShowForm({AnyNumber(Named(u"Live", At(1, 1, 0, CALLBACK)), U8, Refresh(1)), CheckBox(Named(u"Box", At(2, 1, 1)))});
  EXPECT_THAT(std::span(Driver.Data).first(2), ElementsAre(104, 1));
}

TEST_F(MenuTest, AMenuGoesOnAfterItsDriverHasShownAnotherInsideIt) {
  InstallOther();
  // The save of the first menu is still running when the other form opens, so the second menu runs
  // inside the first. Afterwards the first must still refresh, as the 77 shows, and still take
  // keys.
  Driver.OnRoute = [&] {
    EXPECT_SUCCESS(Browser->SendForm(Browser, &Other.HiiHandle, 1, nullptr, 0, nullptr, nullptr));
  };
  Console.Press({KEY_PLUS, KEY_F10}).ExpectText("Elsewhere").Press(KEY_ESC).Check([&] { Driver.Data[0] = 77; });
  Console.Pause(2 * TIMER_SECOND).ExpectText("[77]").Press({KEY_DOWN, KEY_SPACE});
  ExpectHighlight("[X]");
  ShowForm({AnyNumber(At(1, 1, 0), U8, Refresh(1)), CheckBox(At(2, 1, 1))});
}

// Form set A has an edit pending when B, on the same store, saves another of its bytes.
TEST_F(MenuTest, ASaveInOneFormSetIsNotUndoneByAnotherOnTheSameStore) {
  Driver.Data = {1, 2};
  const EFI_HII_REF ToB{.FormId = 1, .FormSetGuid = OTHER_FORM_SET_GUID};
  Driver.Install({SetupFormSet({Driver.BufferStore(1, 2),
                                Form(1, 0,
                                     {AnyNumber(Named(u"Alpha", At(1, 1, 0))), AnyNumber(Named(u"Beta", At(2, 1, 1))),
                                      GotoQuestion(Named(u"To B", At(3)), ToB)})}),
                  SetupFormSet({Driver.BufferStore(1, 2), Form(1, 0, AnyNumber(Named(u"Gamma", At(4, 1, 1))))},
                               OTHER_FORM_SET_GUID)});
  Choose("Alpha").Type(u"5\r");
  Choose("To B");
  // Only Gamma's byte is saved. Alpha's 5 belongs to the other form set and stays pending, so byte
  // 0 is still 1.
  Choose("Gamma").Type(u"9\r").Press(KEY_F10).Check([&] { EXPECT_THAT(Driver.Data, ElementsAre(1, 9)); });
  Console.Press(KEY_ESC);
  // Beta shares its byte with Gamma and shows the 9 after the return. Saving Alpha now must not
  // write back the 2 that was read when A was first opened.
  ExpectValue("Beta", "[9]").Press({KEY_F10, KEY_ESC});
  EXPECT_EQ(Show(Driver.HiiHandle), EFI_SUCCESS);
  EXPECT_THAT(Driver.Data, ElementsAre(5, 9));
}

// Box's driver shows the same form set again, in which the user saves Num.
TEST_F(MenuTest, ASaveInANestedShowingOfTheSameFormSetIsNotUndone) {
  Driver.OnCallback = [&](const Call& Callback) {
    if (Callback.Action == EFI_BROWSER_ACTION_CHANGED) {
      EXPECT_SUCCESS(Browser->SendForm(Browser, &Driver.HiiHandle, 1, nullptr, 0, nullptr, nullptr));
    }
    return EFI_SUCCESS;
  };
  Console.Press(KEY_SPACE);
  // These keys go to the inner showing, which opens from the CHANGED call of the Space above. Its
  // Esc closes only the inner one, and the outer must then show the saved 7 and keep it when
  // saving Box.
  Choose("Num").Type(u"7\r").Press({KEY_F10, KEY_ESC});
  ExpectValue("Num", "[7]").Press(KEY_F10);
  ShowForm({CheckBox(Named(u"Box", At(1, 1, 0, CALLBACK))), AnyNumber(Named(u"Num", At(2, 1, 1)))});
  EXPECT_THAT(std::span(Driver.Data).first(2), ElementsAre(1, 7));
}

// The user goes from A to B by a link, changes Gamma, and comes back by B's link.
TEST_F(MenuTest, ChangesLeftInALinkedFormSetAreSettledBeforeTheBrowserReturns) {
  const EFI_HII_REF ToB{.FormId = 1, .FormSetGuid = OTHER_FORM_SET_GUID};
  const EFI_HII_REF ToA{.FormId = 1, .FormSetGuid = FORM_SET_GUID};
  Driver.Install(
      {SetupFormSet({Driver.BufferStore(1, 2), Form(1, 0, GotoQuestion(Named(u"To B", At(1)), ToB))}),
       SetupFormSet({Driver.BufferStore(1, 2),
                     Form(1, 0, {AnyNumber(Named(u"Gamma", At(2, 1, 1))), GotoQuestion(Named(u"To A", At(3)), ToA)})},
                    OTHER_FORM_SET_GUID)});
  // The answer "n" comes first, so that the byte is still 0 when "y" has to save 9. The question
  // comes up in A although the change was made in B.
  for (const auto& [Answer, Saved] : {std::pair{u"n", 0}, std::pair{u"y", 9}}) {
    Choose("To B");
    Choose("Gamma").Type(u"9\r");
    Choose("To A");
    Console.Press(KEY_ESC).ExpectText("Changes have not saved").Type(Answer);
    EXPECT_EQ(Show(Driver.HiiHandle), EFI_SUCCESS);
    EXPECT_EQ(Driver.Data[1], Saved);
    EXPECT_FALSE(AnyRetainedChangesPending());
  }
}

TEST_F(MenuTest, LinksReachOtherDriversUnlessRefused) {
  FormDriver Damaged;
  // The form set's opcode is too short to hold a GUID, and the text opcode has length zero, which
  // a walk by lengths would not get past. The search for the links' targets has to cope with this
  // package.
  Damaged.Install(Raw({EFI_IFR_FORM_SET_OP, 4, 0, 0, EFI_IFR_TEXT_OP, 0}));
  InstallOther();
  Driver.OnCallback = [](const Call& Callback) {
    return Callback.Action == EFI_BROWSER_ACTION_CHANGING ? EFI_ACCESS_DENIED : EFI_UNSUPPORTED;
  };
  Choose("Refused");
  ExpectHighlight("Refused");
  for (const char* Link : {"By GUID", "By path"}) {
    Choose(Link).ExpectText("Over there").Press(KEY_ESC);
    ExpectHighlight(Link);
  }
  // A link that names only a question stays on the form and moves the highlight to question 2,
  // which is By GUID.
  Choose("Jump");
  ExpectHighlight("By GUID");
  const EFI_HII_REF There{.FormId = 1, .FormSetGuid = OTHER_FORM_SET_GUID};
  ShowForm({GotoQuestion(Named(u"Refused", At(1, 0, 0, CALLBACK)), There),
            GotoQuestion(Named(u"By GUID", At(2)), There),
            GotoQuestion(Named(u"By path", At(3)), {0, 1, OTHER_FORM_SET_GUID, Driver.Text(Other.PathText())}),
            GotoQuestion(Named(u"Jump", At(4)), {.QuestionId = 2})});
}

TEST_F(MenuTest, ALinkToNoKnownFormSetEndsTheBrowser) {
  InstallOther();
  const std::u16string Path = Other.PathText();
  // Besides the empty text there are an odd number of digits, a character that is no digit, a real
  // path without its last four bytes, which are the end node, and an end node alone.
  const std::u16string Paths[] = {u"", u"7FF", u"!", Path.substr(0, Path.size() - 8), u"7FFF0400"};
  Code Links = GotoQuestion(Named(u"Link 0", At(1)), {.FormId = 1, .FormSetGuid = FormDriver::STORE_GUID});
  for (EFI_QUESTION_ID Id = 1; Id <= std::size(Paths); ++Id) {
    Links += GotoQuestion(Named(PoolFormat(u"Link %d", Id).get(), At(Id + 1)),
                          {0, 1, OTHER_FORM_SET_GUID, Driver.Text(Paths[Id - 1])});
  }
  Driver.Install(OneForm(Links));
  const auto Follow = [&](UINTN Index) {
    Choose("Link " + std::to_string(Index));
    EXPECT_EQ(Show(Driver.HiiHandle), EFI_SUCCESS) << Index;
  };
  // The first link names a GUID that belongs to a store and to no form set. Following it once
  // before counting lets the browser make what it keeps, so that the broken paths can be held to
  // leaving no block behind.
  Follow(0);
  const UINTN Blocks = LivePoolBlocks();
  for (UINTN Index = 1; Index <= std::size(Paths); ++Index) {
    Follow(Index);
  }
  EXPECT_EQ(LivePoolBlocks(), Blocks);
}

}  // namespace
}  // namespace Lorimel
