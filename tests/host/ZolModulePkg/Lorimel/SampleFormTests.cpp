// Using the sample driver's forms, which have every kind of statement.
#include <Guid/GlobalVariable.h>
#include <Library/EventLib.h>
#include <Library/HiiServicesLib.h>
#include <Library/VariableLib.h>

#include <random>

#include "LorimelDxe/Menu/Options.h"
#include "SampleForms/SampleForms.h"
#include "ScreenTest.h"

namespace Lorimel {
namespace {

using SampleForms::gSettings;
using testing::ElementsAre;

// Plays scripted keys over the sample driver's forms and checks the drawn screen, the driver's
// settings and the returned status. Choose, MoveTo and the console's calls queue steps, which run
// in order once Play opens the form set. What has to be seen in mid-session is therefore read
// inside Check, while plain expectations after Play see the end result. All tests share the global
// gSettings, so it is reset first.
class SampleFormTest : public ScreenTest {
 protected:
  // Each test starts from the driver's first settings, on a platform whose language is set, as on the machine.
  SampleFormTest() {
    gSettings = {};
    // The 6 bytes are the five letters of the language tag and its terminator.
    GlobalVariableWrite(PLATFORM_LANG_VARIABLE, VARIABLE_NV_BS_RT, BytesAt("en-US", 6));
    EXPECT_SUCCESS(SampleForms::gImage.Entry(gImageHandle, gST));
  }

  // An empty result equals no status, so a comparison with EFI_SUCCESS also fails when the browser
  // gave none.
  std::optional<EFI_STATUS> Play(const EFI_SCREEN_DESCRIPTOR* Area = nullptr) {
    return Show(SampleForms::gPackages, Area);
  }

  ScriptedConsole& OpenBelowMore(const std::string& Link) {
    Choose("► More");
    return Choose(Link);
  }
};

TEST_F(SampleFormTest, ShowsEveryKindOfValueInItsFrame) {
  // No keys are queued, so the console still holds the first screen.
  Play();
  EXPECT_EQ(Console.Text(),
            "┌──────────────────────────────────────────────────────────────────────────────┐\n"
            "│                               Sample Settings                                │\n"
            "└──────────────────────────────────────────────────────────────────────────────┘\n"
            "\n"
            "   General                                               Line 01\n"
            "   Turbo                      [ ]                        Line 02\n"
            "   Voltage                    [0]                        Line 03\n"
            "   Speed                      <Medium>                   Line 04\n"
            "   Retries                    [3]                        Line 05\n"
            "   Port                       [3F8]                      Line 06\n"
            "   Name                       _                          Line 07\n"
            "   Order                      <Disk>                     Line 08\n"
            "                              <CD>                       Line 09\n"
            "                              <Network>                  Line 10\n"
            "   Date                       [02/29/2024]               Line 11\n"
            "   Time                       [06:30:00]                 Line 12\n"
            " ► More                                                  Line 13\n"
            "                                                                    More (D/d)\n"
            "\n"
            "\n"
            "┌──────────────────────────────────────────────────────────────────────────────┐\n"
            "│                         F9=Reset to Defaults      F10=Save                   │\n"
            "│ ↑↓=Move Highlight       <Spacebar>Toggle Checkbox Esc=Exit                   │\n"
            "└──────────────────────────────────────────────────────────────────────────────┘\n"
            "\n");
  // The low digit is the text colour and the high digit the background. The check box is
  // highlighted, so its 0x07 is light gray on black, the reverse of its prompt's 0x70. Voltage's
  // 0x78 is dark gray on light gray, as Turbo is off.
  const std::pair<const char*, int> Colors[] = {{"Sample", 0x1F}, {"General", 0x71}, {"Turbo", 0x70},   {"[ ]", 0x07},
                                                {"[0]", 0x78},    {"Line 01", 0x71}, {"More (D", 0x7E}, {"F10", 0x07}};
  for (const auto& [Text, Attribute] : Colors) {
    EXPECT_EQ(Console.AttributeOf(Text), Attribute) << Text;
  }
}

TEST_F(SampleFormTest, EditsAreSavedByF10AndResetByF9) {
  Console.Press(KEY_SPACE).ExpectText("Configuration changed");
  // One below 0 shows as -1 and is stored in one byte, so the settings hold 255 below.
  MoveTo("Voltage").Press(KEY_MINUS).ExpectText("[-1]");
  Choose("Speed").ExpectText("│ Medium    │").Press({KEY_DOWN, KEY_DOWN, KEY_ENTER}).ExpectText("<Fast>");
  Choose("Retries").ExpectText("0123456789 are valid").Type(u"17\r");
  // X is no hex digit and is passed over, which leaves 2f8.
  Choose("Port").ExpectText("0-9 a-f are valid").Type(u"2fX8\r").ExpectText("[2F8]");
  // Three steps left put the cursor behind the x, which the backspace removes. Then u, a, r and X
  // go in before "vel", which makes eight characters, and the full field takes neither Y nor Z.
  Choose("Name").Type(u"Qxvel").Press({KEY_LEFT, KEY_LEFT, KEY_LEFT}).Type(u"\buarXYZ\r").ExpectText("QuarXvel");
  // The order starts as 1, 2, 3 with Disk highlighted. Two minuses move Disk to the end, giving 2,
  // 3, 1; then Up goes to Network and plus lifts it, giving 3, 2, 1.
  Choose("Order").Type(u"--").Press({KEY_UP, KEY_PLUS, KEY_ENTER});
  Choose("Date").Type(u"11\r");
  // Right goes from the hours to the minutes. The entry makes them 45 and the plus 46.
  MoveTo("Time").Press({KEY_RIGHT, KEY_ENTER}).Type(u"45\r").Press(KEY_PLUS).ExpectText("[06:46:00]");
  // The first check runs before F10 and shows that edits do not reach the driver until they are
  // saved.
  Console.Check([] { EXPECT_EQ(gSettings.Turbo, 0); }).Press(KEY_F10).ExpectNoText("Configuration changed");
  Console.Check([] {
    EXPECT_THAT((std::array{gSettings.Turbo, gSettings.Voltage, gSettings.Speed, gSettings.Retries}),
                ElementsAre(1, 255, 3, 17));
    // The unary plus passes a copy of the number, as the macro would otherwise bind a reference to
    // the member.
    EXPECT_EQ(+gSettings.Port, 0x2F8);
    EXPECT_THAT(gSettings.Order, ElementsAre(3, 2, 1));
    EXPECT_EQ(gSettings.Date.Month, 11);
  });

  // F9 brings back Medium and 3 as pending changes, and the y given to the question on leaving
  // saves them, so Speed ends as 2 after having been 3.
  Console.Press(KEY_F9).ExpectText("<Medium>").ExpectText("[3]").Press(KEY_ESC).Type(u"y");
  EXPECT_EQ(Play(), EFI_SUCCESS);
  EXPECT_EQ(gSettings.Speed, 2);
  EXPECT_EQ(Request, EFI_BROWSER_ACTION_REQUEST_RESET);
}

TEST_F(SampleFormTest, RefusedAndCancelledEntriesChangeNothing) {
  // The values run from 2 to 20. A 1 after the 2 would make 21, so it is refused at once and the 2
  // stays. The backspace clears the warning and the 2.
  Choose("Retries").Type(u"21").ExpectText("[2  ]").ExpectText("!!").Type(u"\b").ExpectNoText("!!");
  // A lone 1 may still grow into a valid number, so it is refused at Enter and not while typing.
  // The 3 then makes 13, which the form's own check rejects. The x does not close that notice,
  // Enter does, and the old 3 is back.
  Console.Type(u"1\r").ExpectText("!!").Type(u"3\r").ExpectText("Not thirteen").Type(u"x\r").ExpectText("[3]");
  Console.Press(KEY_ENTER).Type(u"9").Press(KEY_ESC).ExpectText("[3]");
  Choose("Name").Type(u"ab\r").ExpectText("Please enter enough characters").Press(KEY_ENTER);
  ExpectValue("Name", "_");
  Choose("Order").Press({KEY_MINUS, KEY_ESC});
  // Leaving asks no question here, which it would if one of the refused entries had left a change.
  ExpectValue("Order", "<Disk>").ExpectNoText("Configuration changed").Press(KEY_ESC);
  EXPECT_EQ(Play(), EFI_SUCCESS);
}

TEST_F(SampleFormTest, StepsStopAtALimitAndThenGoRound) {
  // From 3, minus reaches the minimum 2 and the next minus goes round to 20. The last three keys
  // step down, back up to 20 and round to 2.
  MoveTo("Retries").Type(u"-").ExpectText("[2]").Type(u"-").ExpectText("[20]").Type(u"-++").ExpectText("[2]");
  // The third Right stays on the year. 2025 has no February 29, and a change of the year sets the
  // day to 1.
  MoveTo("Date").Press({KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_PLUS}).ExpectText("[02/01/2025]");
  // Minus on day 1 goes round to the last day of that month, 28.
  Console.Press({KEY_LEFT, KEY_MINUS}).ExpectText("[02/28/2025]");
  // The month goes to March, the day to 29 and the month back to February. Here the day is cut to
  // 28, unlike after the change of year, where it became 1.
  Console.Press({KEY_LEFT, KEY_PLUS, KEY_RIGHT, KEY_PLUS, KEY_LEFT, KEY_MINUS}).ExpectText("[02/28/2025]");
  Play();
}

TEST_F(SampleFormTest, TheUserStaysWhenSavingFailsOrIsCancelled) {
  // 19 is a valid entry, but a check at submit refuses it. Both notices wait for Enter, and the
  // change stays pending.
  Choose("Retries").Type(u"19\r").Press(KEY_F10).ExpectText("Too many retries").Press(KEY_ENTER);
  Console.ExpectText("Failed to Save").Press({KEY_ENTER, KEY_ESC}).ExpectText("Changes have not saved");
  // Answering Y tries to save again and fails again, so the form stays with 19. The second Esc of
  // the pair cancels the question that the first one raised.
  Console.Type(u"Y\r").ExpectText("[19]").Press({KEY_ESC, KEY_ESC}).ExpectNoText("Changes have not saved");
  // The q is no answer and is passed over; the n discards, so the driver keeps 3.
  Console.Press(KEY_ESC).Type(u"qn");
  EXPECT_EQ(Play(), EFI_SUCCESS);
  EXPECT_EQ(gSettings.Retries, 3);
}

TEST_F(SampleFormTest, PasswordsAreHiddenConfirmedAndGuardedByTheOldOne) {
  Choose("► More");
  // Both prompts get the same keys, although one password lies in the settings and the other is
  // kept by the driver.
  for (const char* Prompt : {"Stored password", "Driver password"}) {
    // With no password set, the new one is asked for right away, and then once more to confirm it.
    Choose(Prompt).ExpectText("your new password").Type(u"one").ExpectText("│***  ").Type(u"\rtwo\r");
    // The first Enter closes the notice and the second opens the entry again. Esc at the
    // confirmation drops the attempt, so the next entry still asks for no old password.
    Console.ExpectText("Passwords are not the same").Type(u"\r\rone\r").Press(KEY_ESC);
    // A confirmed password is saved at once, so nothing is pending afterwards.
    Console.Type(u"\rone\rone\r").ExpectNoText("Configuration changed");
    Console.Press(KEY_ENTER).ExpectText("type in your password").Type(u"two\r").ExpectText("Incorrect password");
    // Enter closes the notice, Enter opens the entry, and the old password must come before the
    // new one is typed twice.
    Console.Type(u"\r\rone\rsecret12\rsecret12\r");
  }
  Play();
  EXPECT_EQ(std::u16string(SampleForms::gDriverPassword), u"secret12");
  // 16 bytes are the eight UTF-16 characters without a terminator.
  EXPECT_TRUE(BytesEqual(BytesAt(&gSettings, sizeof(gSettings)).subspan(offsetof(SampleForms::SETTINGS, Password), 16),
                         BytesAt(u"secret12", 16)));
  // The transcript also covers screens drawn over since, so not even a brief show of the clear
  // text would pass.
  EXPECT_EQ(Console.Transcript.find("secret"), std::string::npos);
}

TEST_F(SampleFormTest, LinksLeadOnAndEscLeadsBackToThem) {
  OpenBelowMore("Turbo form").ExpectText("Form is suppressed").Press(KEY_ENTER).ExpectNoText("Form is suppressed");
  // Space sets Lights, the first Esc raises the question about the change, and the second cancels
  // it, so the form is still open with the box set.
  Choose("Second form set").Press({KEY_SPACE, KEY_ESC, KEY_ESC});
  ExpectValue("Lights", "[X]").Press(KEY_ESC).Type(u"y");
  // Saving and leaving the second form set leads back to the link that opened it.
  ExpectHighlight("Second form set");
  Choose("Load factory values");
  Choose("Back to the retries");
  // The factory value of Speed is Slow, unlike the Medium that F9 loads.
  ExpectHighlight("Retries").ExpectText("<Slow>");
  Play();
  EXPECT_EQ(gSettings.Lights, 1);
}

TEST_F(SampleFormTest, AModalFormIsLeftOnlyThroughItsOwnStatements) {
  // Esc, x and F9 must neither leave the form nor change a value. Enter on its own statement
  // closes it, and the two Escs below then leave the browser without a question.
  OpenBelowMore("Modal form").Press({KEY_ESC, CharKey(u'x'), KEY_F9}).Check([&] {
    EXPECT_EQ(Console.AttributeOf("Read this first"), 0x0F);
    EXPECT_EQ(Console.Find("Dismiss")->Column, 16U);
  });
  Console.ExpectNoText("Esc=Exit").Press(KEY_ENTER);
  ExpectHighlight("Modal form").Press({KEY_ESC, KEY_ESC});
  EXPECT_EQ(Play(), EFI_SUCCESS);
  EXPECT_EQ(Request, EFI_BROWSER_ACTION_REQUEST_NONE);
}

TEST_F(SampleFormTest, ValuesAreRefreshedAtTheShortestIntervalAndOnTheirEvent) {
  // Two and a half seconds hold two full one-second ticks, and the half second keeps the check
  // away from the moment of the next one.
  OpenBelowMore("Live values").ExpectText("[13:45:56]").Pause(TIMER_SECOND * 5 / 2);
  ExpectValue("Ticks", "[2]").Check([] {
    gSettings.Events = 42;
    OwnedEvent Member;
    // Signalling one member of an event group signals all events in it, so this temporary event
    // wakes the browser's refresh without access to the browser's own event. It is closed when the
    // step ends.
    gBS->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, EventNotifyNone, nullptr, &SampleForms::REFRESH_GROUP_GUID,
                       OutPtr{Member});
    gBS->SignalEvent(Member.get());
  });
  Console.Press(CharKey(u'x'));
  ExpectValue("Events", "[42]");
  // The clock is set at once, so nothing is pending.
  Console.Press(KEY_PLUS).ExpectText("[14:45:").ExpectNoText("Configuration changed");
  Play();
}

TEST_F(SampleFormTest, LongHelpHasPagesDownToItsLastLine) {
  Console.Type(u"u").ExpectText("Line 01").Type(u"dd").ExpectText("More (U/u)").ExpectNoText("More (D/d)");
  Console.ExpectText("Line 14").ExpectText("Line 26").Type(u"U").ExpectText("Line 01");
  // The d turns the page before v moves the highlight on. The next help text must start at its top
  // and not at the page reached in the last one.
  Console.Type(u"dv").ExpectText("How fast it goes").ExpectNoText("More (U/u)");
  Play();
}

// Pool runs out after each allocation in turn, while the form set is parsed and given its values and defaults. The
// load either succeeds or says that the pool ran out; it never halts.
TEST_F(SampleFormTest, LoadingEndsWithAnErrorWhereverPoolRunsOut) {
  bool Failed = true;
  for (UINTN Successes = 0; Failed; ++Successes) {
    FailPoolAllocations(Successes);
    // Made anew for each count, so a partly loaded form set is released before the next round
    // begins.
    FormSetPtr FormSet;
    const EFI_STATUS Status = LoadForShowing(SampleForms::gPackages, FormSet);
    // The result is taken while the failures are still set up, and the pool is restored before the
    // assertion so that the report can allocate.
    Failed = PoolAllocationsFailed();
    RestorePoolAllocations();
    ASSERT_TRUE(Status == EFI_SUCCESS || (Failed && Status == EFI_OUT_OF_RESOURCES)) << Successes;
  }
}

// Pool runs out after each allocation in turn, or only that one allocation fails, while the form is shown, a check box
// is toggled and saved, and the form is left. The browser either carries on or ends with out-of-resources, and in both
// cases leaves nothing behind; a value that it could not load is neither shown nor saved. The package list keeps a text
// for each string question of each parse, so it is made anew before each count.
TEST_F(SampleFormTest, ShowingEndsWithAnErrorAndNoLeakWhereverPoolRunsOut) {
  // The handle is read from the package list before that list is first removed, because adding it
  // again needs the handle.
  EFI_HANDLE DriverHandle = nullptr;
  ASSERT_SUCCESS(
      gHiiDatabaseProtocol->GetPackageListHandle(gHiiDatabaseProtocol, SampleForms::gPackages, &DriverHandle));
  // A number, date, time or option on the screen is the driver's, though it may be drawn only in part or not at all.
  const auto ExpectNoWrongValues = [&] {
    const std::pair<std::string, std::string> Values[] = {
        {"Voltage", "[0]"},     {"Retries", "[3]"},    {"Port", "[3F8]"},  {"Date", "[02/29/2024]"},
        {"Time", "[06:30:00]"}, {"Speed", "<Medium>"}, {"Order", "<Disk>"}};
    for (const auto& [Prompt, Value] : Values) {
      // The leading and trailing spaces keep a prompt from matching inside longer text. A row that
      // was not drawn counts as empty and passes.
      const auto Place = Console.Find("   " + Prompt + " ");
      const std::string Row = Place ? Console.Row(Place->Row) : "";
      // Cuts the value out of the row, from its bracket to the next space. A date drawn as far as
      // "[02/2" passes as a prefix of the right one, while "[1]" for Voltage fails. The minimum
      // gives an empty value where the row has no bracket, because substr would throw on npos.
      std::string Shown = Row.substr(std::min(Row.find_first_of("[<"), Row.size()));
      Shown = Shown.substr(0, Shown.find(' '));
      EXPECT_EQ(Shown, Value.substr(0, Shown.size())) << Console.Text();
    }
  };
  // A notice of a failure waits for Enter, and leaving with changes asks whether to keep them.
  const auto ToggleSaveAndLeave = [&] {
    Console.Check(ExpectNoWrongValues);
    // Toggles Turbo, saves it and leaves, if nothing goes wrong.
    Console.Press({KEY_SPACE, KEY_F10, KEY_ESC});
    // How many notices and questions come up depends on the failing allocation, so there are keys
    // for several. Forget drops the ones not used, which would otherwise open the next run.
    for (int Round = 0; Round < 4; ++Round) {
      Console.Press({KEY_ENTER, CharKey(u'n'), KEY_ESC});
    }
    const std::optional<EFI_STATUS> Status = Play();
    Console.Forget();
    return Status;
  };
  // Only the check box may have been saved.
  const auto ExpectOnlyTurboSaved = [] {
    SampleForms::SETTINGS Expected;
    // Turbo flips whenever a run manages to save, and Ticks changes by itself, so both are taken
    // from the current settings. All other bytes must equal the first settings.
    Expected.Turbo = gSettings.Turbo;
    Expected.Ticks = gSettings.Ticks;
    return BytesEqual(BytesOf(gSettings), BytesOf(Expected));
  };
  const auto Reinstall = [&] {
    HiiPackagesRemove(SampleForms::gPackages);
    SampleForms::gPackages =
        HiiPackagesAdd(&SampleForms::MAIN_FORM_SET_GUID, DriverHandle, {SampleForms::gForms, SampleForms::gStrings});
  };
  // The first showing makes what the browser keeps for good.
  ASSERT_EQ(ToggleSaveAndLeave(), EFI_SUCCESS);
  Reinstall();
  // Counted after the first showing and a new installation, so that neither the browser's lasting
  // blocks nor grown packages look like a leak.
  const UINTN Blocks = LivePoolBlocks();
  // With a single failure the code that handles it finds memory again and can carry on, which
  // leads down other paths than a pool that stays empty.
  for (const UINTN Failures : {MAX_UINTN, UINTN{1}}) {
    bool Failed = true;
    for (UINTN Successes = 0; Failed; ++Successes) {
      FailPoolAllocations(Successes, Failures);
      const std::optional<EFI_STATUS> Status = ToggleSaveAndLeave();
      Failed = PoolAllocationsFailed();
      RestorePoolAllocations();
      // Needs a working pool, so it follows the restore, and it removes the texts that the run
      // added, so it comes before the count.
      Reinstall();
      ASSERT_TRUE(Status == EFI_SUCCESS || (Failed && Status == EFI_OUT_OF_RESOURCES)) << Successes << " " << Failures;
      ASSERT_EQ(LivePoolBlocks(), Blocks) << Successes << " " << Failures;
      ASSERT_TRUE(ExpectOnlyTurboSaved()) << Successes << " " << Failures;
      // The checks inside the script do not stop the test by themselves, so their failures end it
      // here, with the counts that led to them.
      ASSERT_FALSE(HasFailure()) << Successes << " " << Failures;
    }
  }
}

// One allocation after another fails while a reset button loads the factory values. Either they are loaded and saved
// by F10, or the user is told that loading them failed, or the browser ends with out-of-resources.
TEST_F(SampleFormTest, AResetButtonLoadsTheDefaultsOrSaysThatItFailed) {
  bool Failed = true;
  for (UINTN Successes = 0; Failed; ++Successes) {
    gSettings = {};
    bool Told = false;
    Choose("► More");
    // The failure is set up right before Enter, so it hits the work of the reset button and not
    // the way to it.
    MoveTo("Load factory values").Check([=] { FailPoolAllocations(Successes, 1); }).Press(KEY_ENTER);
    Console.Check([&] {
      // If the browser ends before this step, Failed keeps the true of the round before and the
      // loop goes on.
      Failed = PoolAllocationsFailed();
      RestorePoolAllocations();
      Told = Console.Shows("Failed to Default Setting");
      if (Told) {
        // Whether the notice appears is known only while the script runs, so its Enter is added
        // from here.
        Console.Press(KEY_ENTER);
      }
    });
    Console.Press({KEY_F10, KEY_ESC, KEY_ESC});
    const std::optional<EFI_STATUS> Status = Play();
    Console.Forget();
    // A normal end needs the notice or the saved factory value 1. An early end must follow a
    // failed allocation, and the driver must still have its 2.
    ASSERT_TRUE(Status == EFI_SUCCESS ? Told || gSettings.Speed == 1
                                      : Failed && Status == EFI_OUT_OF_RESOURCES && gSettings.Speed == 2)
        << Successes;
  }
}

TEST_F(SampleFormTest, ALongFormScrollsPagesAndWraps) {
  const auto ExpectArrows = [&](bool Up, bool Down) -> ScriptedConsole& {
    // Runs during Play, long after this helper has returned, so Up and Down are captured by value.
    return Console.Check([=, this] {
      EXPECT_EQ(Console.At(56, 3).Character == ARROW_UP, Up) << Console.Text();
      EXPECT_EQ(Console.At(56, 19).Character == ARROW_DOWN, Down) << Console.Text();
    });
  };
  OpenBelowMore("Long form");
  ExpectArrows(false, true);
  MoveTo("A prompt");
  // The prompt starts in row 15 and takes four rows, down to row 18, right above the arrow in row
  // 19.
  ExpectHighlight("A prompt", 15);
  ExpectArrows(true, true).ExpectText("four rows").Press(KEY_PAGE_DOWN);
  ExpectHighlight("Switch", 4);
  ExpectArrows(true, false).Press(KEY_PAGE_DOWN);
  // The list goes round at both ends: Down on the last entry leads to the first, and Up leads
  // back.
  ExpectHighlight("Last entry").Press(KEY_DOWN);
  ExpectHighlight("First entry", 4).Press(KEY_UP);
  ExpectHighlight("Last entry", 15).ExpectText("That is all").Press(KEY_ENTER);
  ExpectHighlight("Last entry", 18).Press({KEY_PAGE_UP, KEY_PAGE_UP});
  ExpectHighlight("First entry", 4);
  Play();
}

// Random keys

class RandomKeysTest : public SampleFormTest, public testing::WithParamInterface<EFI_SCREEN_DESCRIPTOR> {
 protected:
  // The browser is entered again whenever the keys happen to leave it.
  void Hammer(EFI_HII_HANDLE Handle, std::span<const EFI_INPUT_KEY> Keys, int Count) {
    // The keys are drawn now and played later, with a look at the highlight after each one.
    for (; Count > 0; --Count) {
      Console.Press(Keys[Random() % Keys.size()]).Check([this] { ExpectHighlightInView(); });
    }
    Console.Run([&] {
      // A normal exit just opens the browser again. The loop itself ends on an error, which counts
      // as a failure; otherwise the run is over when the script has no more keys, in the middle of
      // a call.
      while (!EFI_ERROR(Browser->SendForm(Browser, &Handle, 1, nullptr, 0, &GetParam(), nullptr))) {
      }
      ADD_FAILURE() << "the browser failed";
    });
  }

  void ExpectHighlightInView() const {
    // With no option for the chosen statement, or with a popup over the menu, there is nothing to
    // compare.
    const MENU_OPTION_RECORD* Option = gMenuOptions.Find(
        [](const MENU_OPTION_RECORD& Each) { return Each.Statement == gActiveSelection->ChosenStatement; });
    // In a very narrow rectangle texts run into each other, so there only the row is checked.
    if (Option != nullptr && !IsCovered()) {
      EXPECT_GE(Option->ScreenRow, gActiveSelection->MenuTopRow);
      EXPECT_LE(Option->ScreenRow, gActiveSelection->MenuBottomRow);
      if (MenuOptionIsSelectable(*Option) && gOptionWidth > 6) {
        ASSERT_EQ(HighlightedRow(), Option->ScreenRow) << Console.Text();
      }
    }
  }

  // Looks for light gray on blue, 0x17, which is taken as the sign of a popup. The search begins
  // three rows down because the title frame there is blue as well.
  bool IsCovered() const {
    for (UINTN Row = gScreenArea.TopRow + 3; Row < gScreenArea.BottomRow; ++Row) {
      for (UINTN Column = 0; Column < 80; ++Column) {
        if (Console.At(Column, Row).Attribute == 0x17) {
          return true;
        }
      }
    }
    return false;
  }

  // The right columns of the five rectangles differ, so each has its own key sequence, and a
  // failing one comes out the same on the next run.
  std::mt19937 Random{GetParam().RightColumn};
};

TEST_P(RandomKeysTest, OverTheSampleForms) {
  // Repeated entries raise the odds: Enter is 3 of the 23 keys, so that the run gets into popups
  // and other forms.
  const EFI_INPUT_KEY Keys[] = {KEY_UP,       KEY_UP,        KEY_DOWN,     KEY_DOWN,     KEY_LEFT,    KEY_RIGHT,
                                KEY_PAGE_UP,  KEY_PAGE_DOWN, KEY_ENTER,    KEY_ENTER,    KEY_ENTER,   KEY_ESC,
                                KEY_F9,       KEY_F10,       KEY_PLUS,     KEY_MINUS,    KEY_SPACE,   KEY_BACKSPACE,
                                CharKey('1'), CharKey('9'),  CharKey('d'), CharKey('y'), CharKey('n')};
  Hammer(SampleForms::gPackages, Keys, 800);
}

TEST_P(RandomKeysTest, OverAFormOfTallGrayedAndGroupedOptions) {
  using namespace Ifr;
  Code Statements;
  // Sixty statements need more rows than the tallest rectangle has, so the form scrolls in all of
  // them.
  for (EFI_QUESTION_ID Id = 1; Id <= 60; ++Id) {
    const QUESTION Question = Named(Random() % 4 == 0 ? u"A prompt that needs more than one row" : u"Prompt", At(Id));
    // From 1 to 30 items, so some lists are taller than the whole screen.
    const auto Length = static_cast<UINT8>(1 + Random() % 30);
    const Code Kinds[] = {CheckBox(Question),
                          Action(Question),
                          Date(Question),
                          Subtitle(Question.Prompt),
                          Text(Question.Prompt, 0, Driver.Text(u"A second text of several rows, in any rectangle")),
                          OrderedList(Question, Length, 0, Items(Length))};
    const Code& Statement = Kinds[Random() % std::size(Kinds)];
    // About one statement in three is grayed out, which mixes rows that the highlight may have to
    // pass over with the others.
    Statements += Random() % 3 == 0 ? GrayOutIf(EFI_IFR_TRUE_OP, Statement) : Statement;
  }
  Driver.Install(OneForm(Statements));
  // Without Enter and Esc no entry is opened and the form is not left, so the keys go into moving
  // and scrolling.
  const EFI_INPUT_KEY Keys[] = {KEY_UP,   KEY_UP,    KEY_UP,      KEY_DOWN,      KEY_DOWN, KEY_DOWN,
                                KEY_LEFT, KEY_RIGHT, KEY_PAGE_UP, KEY_PAGE_DOWN, KEY_SPACE};
  Hammer(Driver.HiiHandle, Keys, 800);
}

// The first is the whole console. The last has 3 columns and 15 rows, the smallest size accepted,
// in the bottom right part of the screen; the second has the least height with a usual width.
INSTANTIATE_TEST_SUITE_P(Rectangles, RandomKeysTest,
                         testing::Values(EFI_SCREEN_DESCRIPTOR{0, 80, 0, 25}, EFI_SCREEN_DESCRIPTOR{5, 65, 2, 17},
                                         EFI_SCREEN_DESCRIPTOR{0, 30, 0, 20}, EFI_SCREEN_DESCRIPTOR{2, 14, 3, 24},
                                         EFI_SCREEN_DESCRIPTOR{76, 79, 10, 25}));

}  // namespace
}  // namespace Lorimel
