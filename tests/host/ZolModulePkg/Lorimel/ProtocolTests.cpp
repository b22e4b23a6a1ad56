// The browser's two protocols: showing, nesting, retained form sets, hot keys and the save reminder.
#include "BrowserTest.h"
#include "LorimelDxe/Browser/Control.h"
#include "LorimelDxe/Browser/Selection.h"
#include "LorimelDxe/Browser/Texts.h"
#include "LorimelDxe/FormSet/Retained.h"
#include "LorimelDxe/Values/Defaults.h"
#include "LorimelDxe/Values/Submit.h"

namespace Lorimel {
namespace {

using namespace Ifr;
using testing::ElementsAre;

// Drives the form browser through its protocols against two fake drivers with the same small form
// and a two-byte store apiece. Visit shows a form set and acts from the driver's first retrieve
// callback, so a test can edit, nest calls or swap packages while the forms count as shown. Edits
// left behind that way stay in the global list of retained form sets, on which later visits,
// system-scope submits and the reminder then work.
class ProtocolTest : public BrowserTest {
 protected:
  // The four start values differ, so a number seen later tells its source: 1 and 2 are Driver's
  // bytes, 3 and 4 are Other's.
  ProtocolTest() {
    Driver.Data = {1, 2};
    Driver.Install(FormsOf(Driver));
    Other.Data = {3, 4};
    Other.Install(FormsOf(Other, OTHER_FORM_SET_GUID));
  }

  // Question 1 has the default 9. Question 2 wants callbacks, and is read after it.
  static Code FormsOf(FormDriver& Owner, const EFI_GUID& Guid = FORM_SET_GUID, const Code& Checks = {},
                      UINT16 Size = 2) {
    // Question 1 is byte 0 of the store and question 2 is byte 1. Checks go inside question 1,
    // beside its default. Size changes just the declared length, so 3 gives a different store
    // under unchanged questions.
    return SetupFormSet({Owner.BufferStore(1, Size), Form(1, 0,
                                                          {AnyNumber(At(1, 1, 0), U8, {Default(U8, 9), Checks}),
                                                           AnyNumber(At(2, 1, 1, EFI_IFR_FLAG_CALLBACK))})},
                        Guid);
  }

  // Shows a form set, runs Action from the driver's first callback, and leaves the browser before anything is drawn.
  EFI_STATUS Visit(FormDriver& Owner, const std::function<void(FORMSET_RECORD&)>& Action,
                   const EFI_GUID* Guid = nullptr, const EFI_SCREEN_DESCRIPTOR* Area = nullptr) {
    // Done is set before Action runs and only by a retrieve, so a further retrieve that reaches
    // this handler does not run Action again.
    bool Done = false;
    // Visits nest, even on one driver, so the handler of the outer visit is kept here and put back
    // after SendForm returns.
    const auto Outer = std::exchange(Owner.OnCallback, [&](const FormDriver::CALLBACK_CALL& Call) {
      if (Call.Action == EFI_BROWSER_ACTION_RETRIEVE && !std::exchange(Done, true)) {
        Action(*gActiveSelection->ShownFormSet);
        gActiveSelection->NextAction = SELECTION_ACTION_EXIT;
      }
      return EFI_UNSUPPORTED;
    });
    // Nested visits write the same Request. The outermost call returns last, so its answer is the
    // one that remains.
    const EFI_STATUS Status = Browser->SendForm(Browser, &Owner.HiiHandle, 1, Guid, 0, Area, &Request);
    Owner.OnCallback = Outer;
    return Status;
  }

  // Changes question 1 in the browser's edit copy and leaves without submitting: the driver's Data
  // keeps its old byte and the form set stays retained. A failed assertion here ends this helper,
  // not the calling test.
  void LeaveEdited(FormDriver& Owner, UINT64 Number, const EFI_GUID* Guid = nullptr) {
    ASSERT_EQ(Visit(
                  Owner, [=](auto& FormSet) { Edit(FormSet, 1, Number); }, Guid),
              EFI_SUCCESS);
  }

  // Gives question 1 as a fresh visit loads it: a pending edit that was taken over or, without
  // one, the driver's byte. No test stores 0 there, so a result of 0 means that the callback did
  // not come.
  UINT64 NumberShown(FormDriver& Owner, const EFI_GUID* Guid = nullptr) {
    UINT64 Number = 0;
    Visit(
        Owner, [&](auto& FormSet) { Number = QuestionOf(FormSet, 1).HiiValue.Number(); }, Guid);
    return Number;
  }

  // Keys is the user's whole answer. Keys that mean nothing to the reminder are passed over: in
  // "xy" the x is skipped and the y saves.
  REMINDER_RESULT Confirm(std::u16string_view Keys) {
    REMINDER_RESULT Result{};
    EXPECT_TRUE(Console.Type(Keys).Run([&] { Result = Control->ConfirmPendingChanges(); }));
    return Result;
  }

  // Help is passed on as given, so a null pointer reaches the protocol's own check.
  EFI_STATUS Bind(UINT16 ScanCode, UINT32 Action, const CHAR16* Help = u"Help") const {
    const EFI_INPUT_KEY Key = ScanKey(ScanCode);
    return Control->RegisterBrowserHotKey(&Key, Action, 0, Help);
  }

  // Counts shown form sets as well as those kept for their pending edits: two nested visits alone
  // make 2.
  static UINTN RetainedCount() { return gRetainedFormSetList.Records().Count(); }

  FormDriver Other;
  // Starts at a value that is none of the defined requests, so a test can tell whether the browser
  // wrote it.
  EFI_BROWSER_ACTION_REQUEST Request = MAX_UINTN;
};

TEST_F(ProtocolTest, TheRectangleMustFitTheConsoleAndHoldAForm) {
  // With no handles there is nothing to show, so success means just that the rectangle was
  // accepted.
  const auto Offer = [this](EFI_SCREEN_DESCRIPTOR Area) {
    return Browser->SendForm(Browser, nullptr, 0, nullptr, 0, &Area, nullptr);
  };
  const UINTN Erased = Console.EraseCount;
  // The order is left, right, top, bottom, with right and bottom exclusive. On the 80 by 25
  // console these are one column too wide, one row too tall, 2 columns wide, 14 rows high, and
  // reversed.
  for (const EFI_SCREEN_DESCRIPTOR Area :
       {EFI_SCREEN_DESCRIPTOR{0, 81, 0, 25}, {0, 80, 0, 26}, {5, 7, 0, 25}, {0, 80, 1, 15}, {9, 1, 0, 25}}) {
    EXPECT_EQ(Offer(Area), EFI_INVALID_PARAMETER);
  }
  EXPECT_EQ(Console.EraseCount, Erased);

  EXPECT_EQ(Offer({0, 80, 0, 25}), EFI_SUCCESS);
  // 29 + 26 + 23 makes 78, two less than the 80 columns.
  EXPECT_THAT((std::array{gPromptWidth, gOptionWidth, gHelpBlockWidth}), ElementsAre(29, 26, 23));
  // This is the smallest size accepted: 8 - 5 = 3 columns and 16 - 1 = 15 rows. One less of either
  // was refused above. Nothing is left for the help column.
  EXPECT_EQ(Offer({5, 8, 1, 16}), EFI_SUCCESS);
  EXPECT_EQ(gHelpBlockWidth, 0);
  // F9 and F10 are bound from the start. With a third key the rectangle that was just accepted is
  // too small.
  ASSERT_EQ(Bind(SCAN_F1, KEY_ACTION_EXIT), EFI_SUCCESS);
  EXPECT_EQ(Offer({5, 8, 1, 16}), EFI_INVALID_PARAMETER);

  gST->ConOut->QueryMode = [](auto...) { return EFI_DEVICE_ERROR; };
  EXPECT_EQ(Offer({0, 80, 0, 25}), EFI_DEVICE_ERROR);
}

TEST_F(ProtocolTest, SendFormGoesThroughEveryHandleAndAnswersForTheLast) {
  const EFI_HII_HANDLE Handles[] = {gHiiHandle, Driver.HiiHandle, gHiiHandle};
  Driver.OnCallback = [](const auto&) {
    // The comma expression sets both globals and yields EFI_SUCCESS. Exiting here keeps the
    // browser from waiting for a key, and the reset flag is what has to come back in Request.
    return gActiveSelection->NextAction = SELECTION_ACTION_EXIT, gSystemResetNeeded = true, EFI_SUCCESS;
  };
  // The first handle has no form set to show, yet the call succeeds because the last one does.
  // Form 7 does not exist, but without a form set GUID the number is not used.
  EXPECT_EQ(Browser->SendForm(Browser, Handles, 2, nullptr, 7, nullptr, &Request), EFI_SUCCESS);
  EXPECT_EQ(Request, EFI_BROWSER_ACTION_REQUEST_RESET);

  const UINTN Blocks = LivePoolBlocks();
  EXPECT_EQ(Browser->SendForm(Browser, Handles, 3, nullptr, 0, nullptr, nullptr), EFI_NOT_FOUND);
  // With a GUID the form number counts, so 7 is not found. Request is written even on failure, and
  // the reset of the earlier call does not carry over.
  EXPECT_EQ(Browser->SendForm(Browser, &Handles[1], 1, &FORM_SET_GUID, 7, nullptr, &Request), EFI_NOT_FOUND);
  EXPECT_EQ(Request, EFI_BROWSER_ACTION_REQUEST_NONE);
  EXPECT_EQ(LivePoolBlocks(), Blocks);
}

TEST_F(ProtocolTest, ADriverReachesTheEditCopyOnlyWhileItsFormsAreShown) {
  std::array<CHAR16, 64> Text{};
  UINTN Size = 0;
  // Size is shared by the calls: the first fetch that finds the store writes the needed size into
  // it, and the next one succeeds with that. The text has 51 characters, so the 64 of the buffer
  // hold it and its terminator.
  const auto Fetch = [&](const EFI_GUID* Guid, const CHAR16* Name) {
    return Browser->BrowserCallback(Browser, &Size, Text.data(), true, Guid, Name);
  };
  EXPECT_EQ(Fetch(nullptr, nullptr), EFI_NOT_READY);

  Visit(Driver, [&](FORMSET_RECORD& FormSet) {
    EXPECT_EQ(Fetch(&FormDriver::STORE_GUID, nullptr), EFI_NOT_FOUND);
    EXPECT_EQ(Fetch(&FormDriver::STORE_GUID, u"data"), EFI_NOT_FOUND);
    EXPECT_EQ(Fetch(nullptr, nullptr), EFI_BUFFER_TOO_SMALL);
    EXPECT_EQ(Fetch(nullptr, nullptr), EFI_SUCCESS);
    EXPECT_EQ(std::u16string{Text.data()}, u"OFFSET=0&WIDTH=1&VALUE=01&OFFSET=1&WIDTH=1&VALUE=02");

    std::array<UINT8, 3> Data{7, 8, 9};
    EXPECT_TRUE(HiiBrowserDataWrite(&FormDriver::STORE_GUID, FormDriver::STORE_NAME, 2, Data.data()));
    // Offset 2 lies past the two-byte store. The whole write is refused, so the a meant for offset
    // 0 is not left behind, as the read below shows.
    EXPECT_FALSE(HiiBrowserDataWrite(&FormDriver::STORE_GUID, FormDriver::STORE_NAME, 3, "abc",
                                     u"&OFFSET=0&WIDTH=1&OFFSET=2&WIDTH=1"));
    Data = {};
    EXPECT_TRUE(HiiBrowserDataRead(&FormDriver::STORE_GUID, FormDriver::STORE_NAME, 2, Data.data()));
    EXPECT_THAT(Data, ElementsAre(7, 8, 0));
    // A write by the driver counts as a pending change, just like an edit by the user.
    EXPECT_TRUE(FormSetHasPendingChanges(FormSet));
  });
}

TEST_F(ProtocolTest, AStoreWithoutAHeaderReadsAsNothingAndRefusesWrites) {
  // A buffer store's configuration header contains the device path of its driver, so without a
  // path there is none to build. The variable store below has no driver header either.
  FormDriver Pathless;
  Pathless.HasDevicePath = false;
  Pathless.Install(FormsOf(Pathless));
  Driver.Update(SetupFormSet(
      {VariableStore(FORM_SET_GUID, 1, VARIABLE_BS_RT), Form(1, 0, CheckBox(At(1, 1, 0, EFI_IFR_FLAG_CALLBACK)))}));
  for (FormDriver* Owner : {&Pathless, &Driver}) {
    UINTN Size = 0;
    Visit(*Owner, [&](auto&) {
      CHAR16 Text[] = u"OFFSET=0&WIDTH=1&VALUE=01";
      EXPECT_EQ(Browser->BrowserCallback(Browser, &Size, Text, true, nullptr, nullptr), EFI_SUCCESS);
      EXPECT_EQ(Browser->BrowserCallback(Browser, &++Size, Text, false, nullptr, nullptr), EFI_INVALID_PARAMETER);
    });
    // Size is raised from 0 inside the callback, so 1 proves that the visit got there and that
    // neither call left another size.
    EXPECT_EQ(Size, 1);
  }
}

TEST_F(ProtocolTest, AStoreThatNoQuestionUsesReadsAsNothingButTakesWrites) {
  Driver.Update(SetupFormSet({Driver.BufferStore(1, 2), Form(1, 0, CheckBox(At(1, 0, 0, EFI_IFR_FLAG_CALLBACK)))}));
  std::vector<UINT8> Edited;
  Visit(Driver, [&](FORMSET_RECORD& FormSet) {
    UINTN Size = 0;
    // The hex digits of VALUE stand for a little-endian number, so 0807 puts 7 at offset 0 and 8
    // at offset 1.
    CHAR16 Text[] = u"OFFSET=0&WIDTH=2&VALUE=0807";
    EXPECT_EQ(Browser->BrowserCallback(Browser, &Size, Text, true, nullptr, nullptr), EFI_SUCCESS);
    EXPECT_EQ(Size, 0);
    EXPECT_EQ(Browser->BrowserCallback(Browser, &Size, Text, false, nullptr, nullptr), EFI_SUCCESS);
    std::ranges::copy(FormSet.Storages.First()->EditData.View(), std::back_inserter(Edited));
  });
  EXPECT_THAT(Edited, ElementsAre(7, 8));
}

TEST_F(ProtocolTest, ANestedCallLeavesTheOuterLevelAsItWas) {
  Visit(Driver, [this](FORMSET_RECORD& Outer) {
    // The pointer itself is kept, because the outer level must get back the same string and not an
    // equal copy.
    const CHAR16* Text = gTextPressEnter;
    gSystemResetNeeded = true;
    const EFI_SCREEN_DESCRIPTOR Small{10, 40, 2, 20};
    EXPECT_EQ(Visit(
                  Other, [](auto&) { EXPECT_EQ(gOptionWidth, 10); }, nullptr, &Small),
              EFI_SUCCESS);
    // The outer level's reset flag is still set, but the inner call answers for its own level
    // only.
    EXPECT_EQ(Request, EFI_BROWSER_ACTION_REQUEST_NONE);
    EXPECT_EQ(Browser->SendForm(Browser, &gHiiHandle, 1, nullptr, 0, nullptr, nullptr), EFI_NOT_FOUND);
    EXPECT_EQ(NumberShown(Driver), 1);

    // Three calls have run inside this one, one of them failing and one on the same driver. The
    // form set, texts and widths must be the outer ones again, and so must the store that a null
    // GUID and name select.
    EXPECT_TRUE(gRetainedFormSet == &Outer && gTextPressEnter == Text && gOptionWidth == 26);
    std::array<UINT8, 2> Data{};
    EXPECT_TRUE(HiiBrowserDataRead(nullptr, nullptr, Data.size(), Data.data()));
    EXPECT_THAT(Data, ElementsAre(1, 2));
  });
  EXPECT_EQ(Request, EFI_BROWSER_ACTION_REQUEST_RESET);
  EXPECT_EQ(RetainedCount(), 0);
}

TEST_F(ProtocolTest, PendingEditsOutliveTheCallUntilTheirFormsAreRemoved) {
  LeaveEdited(Driver, 5);
  Driver.Data = {6, 6};
  EXPECT_EQ(NumberShown(Driver), 5);
  // The second look shows that the visit which took over the edit left it pending in turn, and the
  // count of 1 that the old record was replaced and not added to.
  EXPECT_EQ(NumberShown(Driver), 5);
  EXPECT_EQ(RetainedCount(), 1);

  // Replacing the packages while nothing is shown drops the retained edit, so the next visit reads
  // the driver's 6.
  Driver.Update(FormsOf(Driver));
  EXPECT_EQ(RetainedCount(), 0);
  EXPECT_EQ(NumberShown(Driver), 6);
}

// Pool runs out at each allocation in turn while another driver's form set is shown.
TEST_F(ProtocolTest, PendingEditsOutliveAShowThatRunsOutOfPool) {
  LeaveEdited(Driver, 5);
  bool Failed = true;
  // Round 0 fails the first allocation, round 1 the second, and so on. The loop ends with the
  // first round in which no allocation failed, so their number need not be known.
  for (UINTN Successes = 0; Failed; ++Successes) {
    FailPoolAllocations(Successes);
    Visit(Other, [](auto&) {});
    Failed = PoolAllocationsFailed();
    RestorePoolAllocations();
    ASSERT_TRUE(AnyRetainedChangesPending()) << Successes;
  }
  EXPECT_EQ(NumberShown(Driver), 5);
}

TEST_F(ProtocolTest, EditsAreTakenOverOnlyByTheSameFormSetAndStore) {
  // Both form sets come from one driver and name the same store, so only the form set GUID tells
  // them apart.
  Driver.Update({FormsOf(Driver), FormsOf(Driver, OTHER_FORM_SET_GUID)});
  LeaveEdited(Driver, 5);
  EXPECT_EQ(NumberShown(Driver, &OTHER_FORM_SET_GUID), 1);
  EXPECT_EQ(NumberShown(Driver), 5);

  // The visit takes over the 5 and keeps it through the update, because its forms are on show. The
  // new store has 3 bytes instead of 2, so the next visit does not take the edit over and reads 1.
  Visit(Driver, [this](auto&) { Driver.Update(FormsOf(Driver, FORM_SET_GUID, {}, 3)); });
  EXPECT_EQ(RetainedCount(), 1);
  EXPECT_EQ(NumberShown(Driver), 1);
}

TEST_F(ProtocolTest, SystemScopeReachesEveryFormSetAndSparesThoseShown) {
  FormDriver Third;
  Third.Install(FormsOf(Third));
  Visit(Driver, [&](auto&) {
    Visit(Other, [&](auto&) {
      // Third has not been shown, so loading its defaults adds a third record. The submit writes
      // all three and drops Third's again, while the two on show must stay for the visits still
      // running.
      DefaultsApply(nullptr, nullptr, EFI_HII_DEFAULT_CLASS_STANDARD, SCOPE_SYSTEM);
      EXPECT_EQ(RetainedCount(), 3);
      EXPECT_EQ(ChangesSubmit(nullptr, nullptr, SCOPE_SYSTEM), EFI_SUCCESS);
      EXPECT_EQ(RetainedCount(), 2);
    });
  });
  EXPECT_THAT((std::array{Driver.Data[0], Other.Data[0], Third.Data[0]}), ElementsAre(9, 9, 9));
  EXPECT_EQ(RetainedCount(), 0);
}

TEST_F(ProtocolTest, AFormSetThatItsDriverRefusesStaysPendingWhileTheOthersAreSubmitted) {
  LeaveEdited(Driver, 5);
  LeaveEdited(Other, 6);
  Driver.RouteStatus = EFI_WRITE_PROTECTED;
  // The refusal becomes the result, but it does not stop Other from being saved.
  EXPECT_EQ(ChangesSubmit(nullptr, nullptr, SCOPE_SYSTEM), EFI_WRITE_PROTECTED);
  EXPECT_EQ(Other.Data[0], 6);
  EXPECT_EQ(RetainedCount(), 1);
  EXPECT_EQ(NumberShown(Driver), 5);
}

TEST_F(ProtocolTest, ADriverMayReplaceFormsWhileTheSystemIsSubmitted) {
  LeaveEdited(Driver, 5);
  LeaveEdited(Other, 6);
  // Runs in the middle of the submit, while Driver's data is being routed. Both retained records
  // lose their packages here, so the walk over the list must cope with entries going away. Other
  // keeps its 3 because its edit of 6 goes before its turn comes.
  Driver.OnRoute = [this] {
    Driver.Update(FormsOf(Driver));
    Other.Uninstall();
  };
  EXPECT_EQ(ChangesSubmit(nullptr, nullptr, SCOPE_SYSTEM), EFI_SUCCESS);
  EXPECT_THAT((std::array{Driver.Data[0], Other.Data[0]}), ElementsAre(5, 3));
  EXPECT_EQ(RetainedCount(), 0);
}

TEST_F(ProtocolTest, AFormSetWithTextsIsReleasedWhileOrAfterItsPackagesAreRemoved) {
  const Code Forms = SetupFormSet(
      {Driver.BufferStore(1, 2), Form(1, 0, {AnyNumber(At(1, 1, 0, EFI_IFR_FLAG_CALLBACK)), String(At(2), 0, 4)})});
  Driver.Update(Forms);
  LeaveEdited(Driver, 5);
  // The form set is retained but not shown here, so it is released as part of the removal. In the
  // second half it is on show while its packages go, so it is released when the visit ends,
  // although it has a pending edit.
  Driver.Uninstall();
  EXPECT_EQ(RetainedCount(), 0);

  Driver.Install(Forms);
  Visit(Driver, [this](auto& FormSet) {
    Edit(FormSet, 1, 5);
    Driver.Uninstall();
  });
  EXPECT_EQ(RetainedCount(), 0);
}

TEST_F(ProtocolTest, ACheckInAnUnchangedFormSetDoesNotFailTheSystemsSubmit) {
  Driver.Update(FormsOf(Driver, FORM_SET_GUID, NoSubmitIf(0, EFI_IFR_TRUE_OP)));
  // Question 1 has no default of this class, so both form sets are loaded but unchanged. Driver's
  // check would refuse any submit, yet it is not asked.
  DefaultsApply(nullptr, nullptr, EFI_HII_DEFAULT_CLASS_SAFE, SCOPE_SYSTEM);
  EXPECT_EQ(RetainedCount(), 2);
  EXPECT_EQ(ChangesSubmit(nullptr, nullptr, SCOPE_SYSTEM), EFI_SUCCESS);
  EXPECT_EQ(RetainedCount(), 0);
}

TEST_F(ProtocolTest, TheReminderSavesOrDiscardsWhatIsPending) {
  EXPECT_EQ(Confirm(u""), REMINDER_NOTHING_PENDING);
  LeaveEdited(Driver, 5);
  EXPECT_EQ(Confirm(u"xy"), REMINDER_SAVED);
  EXPECT_EQ(Driver.Data[0], 5);

  LeaveEdited(Driver, 6);
  gSystemResetNeeded = true;
  // Empties the record of the visit's calls, so what is found below comes from the discard:
  // question 1 goes back to the 5 saved before.
  Driver.TakeCalls();
  EXPECT_EQ(Confirm(u"N"), REMINDER_DISCARDED);
  EXPECT_THAT(Driver.TakeCalls(), ElementsAre("CHANGED 1 = 5"));
  EXPECT_FALSE(gSystemResetNeeded);
  EXPECT_EQ(RetainedCount(), 0);
}

TEST_F(ProtocolTest, TheReminderAsksAgainWhileAFormSetCannotBeSaved) {
  Driver.Update(FormsOf(Driver, FORM_SET_GUID, NoSubmitIf(Driver.Text(u"Not five"), EqIdVal(1, 5))));
  LeaveEdited(Driver, 5);
  LeaveEdited(Other, 6);
  // These steps are queued now and run inside Confirm, ahead of its own n. The check therefore
  // sees the state between the two questions: Other is saved and Driver still pending.
  Console.Type(u"y").ExpectText("Not five").ExpectText("Press ENTER to continue").Press(KEY_ENTER).Check([this] {
    EXPECT_EQ(Other.Data[0], 6);
    EXPECT_TRUE(RetainedCount() == 1 && AnyRetainedChangesPending());
  });
  EXPECT_EQ(Confirm(u"n"), REMINDER_DISCARDED);
  EXPECT_EQ(Driver.Data[0], 1);
}

// Pool runs out after each allocation in turn while the reminder asks, outside the browser and from inside a driver's
// callback. The reminder saves or discards as the user answers, or, where it cannot ask, says that nothing was pending
// and leaves the change pending; it never saves or discards what the user was not asked about.
TEST_F(ProtocolTest, TheReminderLeavesChangesPendingWhereItCannotAsk) {
  for (const bool Nested : {false, true}) {
    for (const char16_t Key : {u'y', u'n'}) {
      bool Failed = true;
      for (UINTN Successes = 0; Failed; ++Successes) {
        Driver.Data = {1, 2};
        LeaveEdited(Driver, 5);
        REMINDER_RESULT Result{};
        // Allocations fail just around the reminder, so the edit before it and the visit around it
        // get their memory.
        const auto Remind = [&] {
          FailPoolAllocations(Successes);
          Result = Control->ConfirmPendingChanges();
          Failed = PoolAllocationsFailed();
          RestorePoolAllocations();
        };
        Console.Type(std::u16string(1, Key)).Run([&] {
          if (Nested) {
            Visit(Other, [&](auto&) { Remind(); });
          } else {
            Remind();
          }
        });
        // A reminder that could not ask has not taken its key, which would otherwise answer in the
        // next round.
        Console.Forget();
        const bool Pending = AnyRetainedChangesPending();
        SCOPED_TRACE(testing::Message() << Nested << " " << char(Key) << " " << Successes);
        switch (Result) {
          case REMINDER_SAVED: EXPECT_TRUE(Key == u'y' && Driver.Data[0] == 5 && !Pending); break;
          case REMINDER_DISCARDED: EXPECT_TRUE(Key == u'n' && Driver.Data[0] == 1 && !Pending); break;
          default: EXPECT_TRUE(Failed && Driver.Data[0] == 1 && Pending);
        }
        // Clears what an unasked reminder left pending, so the next round starts without it.
        ChangesDiscard(nullptr, nullptr, SCOPE_SYSTEM);
        ASSERT_FALSE(HasFailure());
      }
    }
  }
}

TEST_F(ProtocolTest, HotKeysKeepTheirOrderAndFixTheScope) {
  const auto HelpTexts = [] {
    std::vector<std::u16string> Texts;
    for (const KEY_BINDING& Binding : gKeyBindingList) {
      Texts.emplace_back(Binding.KeyHelpText.get());
    }
    return Texts;
  };
  EXPECT_THAT(HelpTexts(), ElementsAre(u"F10=Save", u"F9=Reset to Defaults"));
  // Binding a bound key again replaces its text in place, so F10 stays ahead of F9.
  EXPECT_EQ(Bind(SCAN_F10, KEY_ACTION_EXIT, u"F10=Leave"), EFI_SUCCESS);
  EXPECT_EQ(Bind(SCAN_F1, KEY_ACTION_EXIT, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Control->RegisterBrowserHotKey(&KEY_ENTER, KEY_ACTION_EXIT, 0, u"Help"), EFI_INVALID_PARAMETER);
  EXPECT_THAT(HelpTexts(), ElementsAre(u"F10=Leave", u"F9=Reset to Defaults"));

  EXPECT_EQ(Control->SetSettingScope(SETTING_SCOPE{3}), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Control->SetSettingScope(SCOPE_SYSTEM), EFI_SUCCESS);
  // Once the scope is set, another one is refused as long as a hot key is bound, while setting the
  // same again succeeds. With the last key unregistered below, the scope can change.
  EXPECT_EQ(Control->SetSettingScope(SCOPE_FORM), EFI_UNSUPPORTED);
  EXPECT_EQ(Control->SetSettingScope(SCOPE_SYSTEM), EFI_SUCCESS);
  EXPECT_EQ(Bind(SCAN_F9, KEY_ACTION_UNREGISTER, nullptr), EFI_SUCCESS);
  EXPECT_EQ(Bind(SCAN_F9, KEY_ACTION_UNREGISTER), EFI_NOT_FOUND);
  EXPECT_EQ(Bind(SCAN_F10, KEY_ACTION_UNREGISTER), EFI_SUCCESS);
  EXPECT_EQ(Control->SetSettingScope(SCOPE_FORM), EFI_SUCCESS);
}

// Pool runs out at the help text and at the binding in turn: the key is left as it was.
TEST_F(ProtocolTest, AHotKeyIsLeftAsItWasWherePoolRunsOut) {
  for (const UINTN Successes : {0, 1}) {
    FailPoolAllocations(Successes);
    EXPECT_EQ(Bind(SCAN_F1, KEY_ACTION_EXIT), EFI_OUT_OF_RESOURCES);
    // Starts the count anew, so the first allocation made in binding F10 again is the one that
    // fails.
    FailPoolAllocations(0);
    EXPECT_EQ(Bind(SCAN_F10, KEY_ACTION_EXIT, u"F10=Leave"), EFI_OUT_OF_RESOURCES);
    RestorePoolAllocations();
  }
  // Finding no F1 shows that neither round left a half-made binding.
  EXPECT_EQ(Bind(SCAN_F1, KEY_ACTION_UNREGISTER), EFI_NOT_FOUND);
  const KEY_BINDING& Save = *KeyBindingFind(ScanKey(SCAN_F10));
  EXPECT_EQ(Save.KeyAction, KEY_ACTION_SUBMIT);
  EXPECT_EQ(std::u16string(Save.KeyHelpText.get()), u"F10=Save");
}

TEST_F(ProtocolTest, TheEntryEndsWithOutOfResourcesWherePoolRunsOut) {
  bool Failed = true;
  for (UINTN Successes = 0; Failed; ++Successes) {
    FailPoolAllocations(Successes);
    const EFI_STATUS Status = DriverImageEntry(gLorimelImage, gImageHandle, gST);
    Failed = PoolAllocationsFailed();
    RestorePoolAllocations();
    // Success is accepted even where an allocation failed. An error must be out-of-resources and
    // must follow a real failure.
    ASSERT_TRUE(Status == EFI_SUCCESS || (Failed && Status == EFI_OUT_OF_RESOURCES)) << Successes;
  }
}

}  // namespace
}  // namespace Lorimel
