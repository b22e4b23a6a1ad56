// Loading, changing, submitting and discarding values, in each kind of store.
#include <Library/VariableLib.h>

#include "BrowserTest.h"
#include "LorimelDxe/FormSet/Strings.h"
#include "LorimelDxe/Values/Defaults.h"
#include "LorimelDxe/Values/Submit.h"

namespace Lorimel {
namespace {

using namespace Ifr;
using testing::ElementsAre;
using testing::IsEmpty;

// The ids fix the question numbers in the tests below: question 11 is form 1 in BUFFER, 24 is form
// 2 in SHARED. BUFFER and NAMED go through the driver's Extract and Route, while OWN and SHARED
// are variables and cause neither call.
enum : EFI_VARSTORE_ID { BUFFER = 1, NAMED, OWN, SHARED };

// Each of two forms has one question in each kind of store. A question's id is ten times its form's, plus its store's.
class ValueTest : public BrowserTest {
 protected:
  void OpenTwoForms() { Open(TwoForms()); }

  // Sets the driver's data again along with the forms, so a test that opens them repeatedly starts
  // from the same values. Read as little-endian 16-bit numbers, Data gives 0x0201 to question 11
  // and 0x0403 to question 21. Mode2 begins with the whole of Mode and comes first, so a lookup
  // that compared only the beginning of a name would find the wrong one.
  Code TwoForms() {
    Driver.Data = {0x01, 0x02, 0x03, 0x04};
    Driver.Named = {{u"Mode2", u"0a0b"}, {u"Mode", u"0c0d"}};
    const auto FormOf = [this](UINT16 Id, UINT16 Offset, const CHAR16* Name) {
      // Info is an offset for BUFFER and SHARED but the string id of a name for NAMED and OWN. The
      // default 0xDEF differs from each value that the tests store, so it shows where a default
      // was used.
      const auto Number = [=](EFI_VARSTORE_ID Store, UINT16 Info) {
        return AnyNumber(At(10 * Id + Store, Store, Info), U16, Default(U16, 0xDEF));
      };
      return Form(Id, 0,
                  {Number(BUFFER, Offset), Number(NAMED, Driver.Text(Name)), Number(OWN, Driver.Text(Name)),
                   Number(SHARED, Offset)});
    };
    return {Stores(), FormOf(1, 0, u"Mode2"), FormOf(2, 2, u"Mode")};
  }

  // OWN has no size or name of its own: each of its questions is a separate variable, called Mode2
  // for form 1 and Mode for form 2. SHARED is one variable of four bytes, with a question of each
  // form in it.
  Code Stores() {
    return {Driver.BufferStore(BUFFER, 4), FormDriver::NamedStore(NAMED),
            VariableStore(FORM_SET_GUID, OWN, VARIABLE_BS_RT),
            VariableStore(FORM_SET_GUID, SHARED, VARIABLE_BS_RT, 4, "Shared")};
  }

  // Leaves each question with a value that names it, 0xAB00 plus its id, so 11 holds 0xAB0B and 24
  // holds 0xAB18. Shared has to be written before the forms are opened, because loading reads it.
  void OpenAndEditAll() {
    Store(u"Shared", {5, 6, 7, 8});
    OpenTwoForms();
    for (const EFI_QUESTION_ID Id : {11, 12, 13, 14, 21, 22, 23, 24}) {
      Edit(*Loaded, Id, 0xAB00 + Id);
    }
    // Drops the calls that loading caused, so that a test sees just those of its own action.
    Driver.TakeCalls();
  }

  // For the form and then for the whole form set: edits everything afresh and runs Act on the scope with one
  // allocation after another failing, until a run in which none fails, or the first run that Expect finds wrong.
  // Expect gets Act's status and whether an allocation failed.
  template <typename Action, typename Check>
  void EachScopeEditedWithOneFailure(const Action& Act, const Check& Expect) {
    for (const SETTING_SCOPE Scope : {SCOPE_FORM, SCOPE_FORMSET}) {
      SCOPED_TRACE(Scope);
      bool Failed = true;
      // If Act makes three allocations, the rounds with 0, 1 and 2 successes each fail one of
      // them, and the round with 3 runs undisturbed and ends the loop.
      for (UINTN Successes = 0; Failed && !HasFailure(); ++Successes) {
        SCOPED_TRACE(Successes);
        // Act changes the copies, the driver and the variables, so each round needs them set up
        // again. This also replaces Loaded, which is why Act and Expect must look up their form
        // when they run and not keep a pointer to it.
        OpenAndEditAll();
        FailPoolAllocations(Successes, 1);
        const EFI_STATUS Status = Act(Scope);
        Failed = PoolAllocationsFailed();
        // The pool works again before Expect runs, so an allocation made while the result is
        // examined is not the one that fails.
        RestorePoolAllocations();
        Expect(Status, Failed);
      }
    }
  }

  // Gives the numbers in the order of Ids. With VALUE_SOURCE_DRIVER this is more than a look,
  // since each read also changes the question's edit copy.
  std::vector<UINT64> NumbersIn(VALUE_SOURCE Source, std::initializer_list<EFI_QUESTION_ID> Ids) const {
    std::vector<UINT64> Numbers;
    std::ranges::transform(Ids, std::back_inserter(Numbers), [&](auto Id) { return NumberIn(Source, Id); });
    return Numbers;
  }

  // A failed assertion returns only from this function, so the calling test goes on with the
  // failure recorded. Empty Data removes the variable, which AFailedSubmitStaysPending relies on.
  static void Store(const CHAR16* Name, const std::vector<UINT8>& Data) {
    ASSERT_EQ(VariableWrite(Name, FORM_SET_GUID, VARIABLE_BS_RT, Data), EFI_SUCCESS);
  }

  // A variable that does not exist comes back as an empty vector, so IsEmpty shows that nothing
  // was written under that name.
  static std::vector<UINT8> Stored(const CHAR16* Name) {
    const PoolBuffer Variable = VariableRead(Name, FORM_SET_GUID);
    return {Variable.View().begin(), Variable.View().end()};
  }
};

TEST_F(ValueTest, EachStoreIsLoadedFromItsSource) {
  Store(u"Shared", {5, 6, 7});
  Store(u"Mode", {9, 1});
  // Adds alternative configurations with other values to the driver's answer. Were they mistaken
  // for current values, question 11 would load as 0xEEEE and question 22 would not keep 0x0C0D.
  Driver.OnExtract = [this](std::u16string& Answer) {
    Answer += u"&" + Driver.DataHeader() + u"&ALTCFG=0000&OFFSET=0&WIDTH=2&VALUE=eeee&Mode=ee";
  };
  OpenTwoForms();
  // Each driver store is asked once, for the questions of both forms together.
  EXPECT_THAT(Driver.TakeCalls(),
              ElementsAre("Extract <Data>&OFFSET=0&WIDTH=2&OFFSET=2&WIDTH=2", "Extract <Named>&Mode2&Mode"));
  // Question 13 is 0 because there is no variable Mode2; its default is not used. Shared is one
  // byte shorter than its store, so question 24 gets 7 with a zero high byte. Question 23 reads
  // the bytes 9, 1 as 0x0109.
  EXPECT_THAT(NumbersIn(VALUE_SOURCE_SAVED, {11, 12, 13, 14, 21, 22, 23, 24}),
              ElementsAre(0x0201, 0x0A0B, 0, 0x0605, 0x0403, 0x0C0D, 0x0109, 7));
}

// Pool runs out after each allocation in turn, while the form set is parsed and given its values and defaults. The
// load either succeeds or says that the pool ran out, and then it leaves nothing behind.
TEST_F(ValueTest, LoadingEndsWithAnErrorAndNoLeakWhereverPoolRunsOut) {
  Store(u"Shared", {5, 6, 7, 8});
  const Code Options{Option(0, U8, 1), Option(0, U8, 2, EFI_IFR_OPTION_DEFAULT)};
  // Adds the kinds of statement that the two forms lack: options, ordered lists, conditions around
  // questions, and a list whose value comes from another question.
  const Code Third = Form(3, 0,
                          {
                              OneOf(At(31, BUFFER, 0), U8, Options),
                              OrderedList(At(32, BUFFER, 1), 2, 0, Options),
                              SuppressIf(EqIdValList(11, {1, 2}), AnyNumber(At(33, NAMED, 0))),
                              DisableIf(EFI_IFR_FALSE_OP, CheckBox(At(34, SHARED, 3))),
                              OrderedList(At(35), 2, 0, {Option(0, U8, 1), Value(QuestionRef(32))}),
                          });
  // A text that an expression makes stays in the package list, so these only read texts.
  const Code Texts{StringRef(Driver.Text(u"1")), EFI_IFR_TO_UINT_OP, StringRef(Driver.Text(u"a")), EFI_IFR_LENGTH_OP,
                   EFI_IFR_EQUAL_OP};
  // The condition compares the number in "1" with the length of "a". Both are 1, so form 4 is
  // disabled, and evaluating this during the load brings the text operators under the failing pool
  // too.
  Driver.Install(SetupFormSet({TwoForms(), DisableIf(Texts, Form(4, 0)), Third}));
  // The parser's stacks keep the size that they grew to, so they grow in a first load.
  ASSERT_EQ(LoadForShowing(Driver.HiiHandle, Loaded), EFI_SUCCESS);
  Loaded.reset();
  // Counted after the package list is installed and the first form set released, so the number
  // holds just what may remain after a failed load.
  const UINTN Blocks = LivePoolBlocks();
  bool Failed = true;
  for (UINTN Successes = 0; Failed; ++Successes) {
    // Without a second argument the allocations after the first failure fail as well, unlike in
    // the tests that pass 1 and let the pool recover at once.
    FailPoolAllocations(Successes);
    FormSetPtr FormSet;
    const EFI_STATUS Status = LoadForShowing(Driver.HiiHandle, FormSet);
    Failed = PoolAllocationsFailed();
    RestorePoolAllocations();
    // A load may succeed although an allocation failed. Its values must then be complete, and the
    // loop goes on until no allocation fails. Question 24 reads the bytes 7, 8 of Shared as
    // 0x0807.
    if (Status == EFI_SUCCESS) {
      EXPECT_EQ(QuestionOf(*FormSet, 24).HiiValue.Number(), 0x0807) << Successes;
      continue;
    }
    ASSERT_TRUE(Failed && Status == EFI_OUT_OF_RESOURCES) << Successes;
    // The count is compared only after FormSet has let go of whatever the load put there, so any
    // difference is a block that nobody owns.
    FormSet.reset();
    ASSERT_EQ(LivePoolBlocks(), Blocks) << Successes;
  }
}

// One allocation after another fails while a new parse is made and takes over the stores of an earlier one, with an
// edit of every kind pending. Either every edit is taken over, or the result says that the pool ran out.
TEST_F(ValueTest, AnEarlierParseIsTakenOverWholeOrNotAtAll) {
  OpenAndEditAll();
  // Earlier keeps the edits for the whole test and is only read from, while Loaded is filled anew
  // in each round.
  const FormSetPtr Earlier = std::move(Loaded);
  bool Failed = true;
  for (UINTN Successes = 0; Failed; ++Successes) {
    EFI_GUID Any{};
    FailPoolAllocations(Successes, 1);
    // The one failing allocation can fall in the parse or in any of the copies that follow, since
    // the count runs through both.
    EFI_STATUS Status = FormSetLoad(Driver.HiiHandle, Any, Loaded, false);
    if (Status == EFI_SUCCESS) {
      for (STORAGE_RECORD& Storage : Loaded->Storages) {
        // After the first error no further store is copied, and that error stays the result. A
        // later copy that succeeds therefore cannot hide it.
        Status = EFI_ERROR(Status) ? Status : StorageCopyFrom(Storage, *FindStorageById(*Earlier, Storage.VarStoreId));
      }
    }
    Failed = PoolAllocationsFailed();
    RestorePoolAllocations();
    if (Status == EFI_SUCCESS) {
      // Questions 13 and 23 are left out because their edits were already written to their
      // variables and do not wait in a store's copy.
      EXPECT_THAT(NumbersIn(VALUE_SOURCE_EDIT, {11, 12, 14, 21, 22, 24}),
                  ElementsAre(0xAB0B, 0xAB0C, 0xAB0E, 0xAB15, 0xAB16, 0xAB18))
          << Successes;
    } else {
      EXPECT_TRUE(Failed && Status == EFI_OUT_OF_RESOURCES) << Successes;
    }
    ASSERT_FALSE(HasFailure());
  }
}

// The driver's two stores answer with an error and the variable Shared is absent, so 11, 12 and 14
// start with 0xDEF. The default stands in the saved copy too, and so does not count as a change to
// be submitted. Question 13 stays 0, as for any missing variable of its kind.
TEST_F(ValueTest, StoresThatCannotBeReadGetDefaultsThatAreNotPending) {
  Driver.ExtractStatus = EFI_DEVICE_ERROR;
  OpenTwoForms();
  EXPECT_THAT(NumbersIn(VALUE_SOURCE_SAVED, {11, 12, 13, 14}), ElementsAre(0xDEF, 0xDEF, 0, 0xDEF));
  EXPECT_FALSE(FormSetHasPendingChanges(*Loaded));
}

TEST_F(ValueTest, SubmittingAFormSendsOnlyItsOwnValues) {
  OpenAndEditAll();
  // Nothing has been submitted yet: an edit of question 23 goes straight to its variable. 0xAB00 +
  // 23 is 0xAB17, stored low byte first as 23, 0xAB.
  EXPECT_THAT(Stored(u"Mode"), ElementsAre(23, 0xAB));
  ASSERT_EQ(ChangesSubmit(Loaded.get(), FormWith(11), SCOPE_FORM), EFI_SUCCESS);
  EXPECT_THAT(Driver.TakeCalls(), ElementsAre("Route <Data>&OFFSET=0&WIDTH=2&VALUE=ab0b", "Route <Named>&Mode2=AB0C"));
  // Question 14 puts 0xAB0E into the first two bytes. The other two keep 7 and 8, although
  // question 24 has an edit pending in the same variable.
  EXPECT_THAT(Stored(u"Shared"), ElementsAre(14, 0xAB, 7, 8));
  EXPECT_THAT(NumbersIn(VALUE_SOURCE_SAVED, {11, 12, 14, 21, 22, 24}),
              ElementsAre(0xAB0B, 0xAB0C, 0xAB0E, 0x0403, 0x0C0D, 0x0807));
  EXPECT_TRUE(!FormWith(11)->PendingChanges && FormWith(21)->PendingChanges);
}

TEST_F(ValueTest, SubmittingAFormSetSendsEveryStoreOnce) {
  OpenAndEditAll();
  ASSERT_EQ(ChangesSubmit(Loaded.get(), nullptr, SCOPE_FORMSET), EFI_SUCCESS);
  // The second submit finds nothing pending, so the calls taken below must hold one Route for each
  // driver store and no repeats.
  ASSERT_EQ(ChangesSubmit(Loaded.get(), nullptr, SCOPE_FORMSET), EFI_SUCCESS);
  EXPECT_THAT(Driver.TakeCalls(), ElementsAre("Route <Data>&OFFSET=0&WIDTH=2&VALUE=ab0b&OFFSET=2&WIDTH=2&VALUE=ab15",
                                              "Route <Named>&Mode2=AB0C&Mode=AB16"));
  EXPECT_THAT(Stored(u"Shared"), ElementsAre(14, 0xAB, 24, 0xAB));
  EXPECT_THAT(NumbersIn(VALUE_SOURCE_SAVED, {21, 22, 24}), ElementsAre(0xAB15, 0xAB16, 0xAB18));
}

TEST_F(ValueTest, AFailedSubmitStaysPending) {
  OpenAndEditAll();
  Driver.RouteStatus = EFI_DEVICE_ERROR;
  EXPECT_EQ(ChangesSubmit(Loaded.get(), FormWith(11), SCOPE_FORM), EFI_DEVICE_ERROR);
  Driver.RouteStatus = EFI_SUCCESS;
  // Five bytes do not fit the store of four, and after that the variable is missing altogether.
  // Each case must give its own error and leave the form pending.
  Store(u"Shared", {1, 2, 3, 4, 5});
  EXPECT_EQ(ChangesSubmit(Loaded.get(), nullptr, SCOPE_FORMSET), EFI_BUFFER_TOO_SMALL);
  Store(u"Shared", {});
  EXPECT_EQ(ChangesSubmit(Loaded.get(), nullptr, SCOPE_FORMSET), EFI_NOT_FOUND);
  EXPECT_TRUE(FormWith(11)->PendingChanges);

  // The submit starts from the variable as it is now, not from the copy that was loaded. The
  // single byte 1 is filled up with zeros to four bytes, and question 24 then puts 0xAB18 in the
  // last two.
  Store(u"Shared", {1});
  EXPECT_EQ(ChangesSubmit(Loaded.get(), FormWith(21), SCOPE_FORM), EFI_SUCCESS);
  EXPECT_THAT(Stored(u"Shared"), ElementsAre(1, 0, 24, 0xAB));
}

// With question 1 at 7 only the no-submit check holds, so the inconsistency check passes while a
// submit of the form set is refused. Form 2 can still be submitted alone: byte 1 becomes 9 and
// byte 0 stays 0, because the 7 was not sent. At 8 the inconsistency check holds instead.
TEST_F(ValueTest, ACheckThatHoldsStopsOnlyItsOwnKindAndScope) {
  const Code Checks{NoSubmitIf(0, EqIdVal(1, 7)), InconsistentIf(0, EqIdVal(1, 8))};
  Open({Stores(), Form(1, 0, AnyNumber(At(1, BUFFER), U8, Checks)), Form(2, 0, AnyNumber(At(2, BUFFER, 1)))});
  Edit(*Loaded, 1, 7);
  Edit(*Loaded, 2, 9);
  EXPECT_EQ(QuestionChecksRun(*Loaded, *FormWith(1), Question(1), CheckKind::Inconsistent), EFI_SUCCESS);
  EXPECT_EQ(ChangesSubmit(Loaded.get(), nullptr, SCOPE_FORMSET), EFI_NOT_READY);
  EXPECT_EQ(ChangesSubmit(Loaded.get(), FormWith(2), SCOPE_FORM), EFI_SUCCESS);
  EXPECT_THAT(Driver.Data, ElementsAre(0, 9, 0, 0));
  Edit(*Loaded, 1, 8);
  EXPECT_EQ(QuestionChecksRun(*Loaded, *FormWith(1), Question(1), CheckKind::Inconsistent), EFI_NOT_READY);
}

TEST_F(ValueTest, DiscardingTellsTheDriverOfEachValueThatGoesBack) {
  OpenAndEditAll();
  ChangesDiscard(Loaded.get(), FormWith(11), SCOPE_FORM);
  // The driver hears of the restored values, in decimal: 0x0201 is 513, 0x0A0B is 2571 and 0x0605
  // is 1541. Question 13 is neither reported nor taken back, because its edit is already in its
  // variable.
  EXPECT_THAT(Driver.TakeCalls(), ElementsAre("CHANGED 11 = 513", "CHANGED 12 = 2571", "CHANGED 14 = 1541"));
  EXPECT_THAT(NumbersIn(VALUE_SOURCE_EDIT, {11, 12, 13, 14, 21, 22, 24}),
              ElementsAre(0x0201, 0x0A0B, 0xAB0D, 0x0605, 0xAB15, 0xAB16, 0xAB18));

  // Question 21 is edited back to its saved value by hand. The discard then changes nothing in it,
  // so only 22 and 24 are reported.
  Edit(*Loaded, 21, 0x0403);
  ChangesDiscard(Loaded.get(), nullptr, SCOPE_FORMSET);
  EXPECT_THAT(Driver.TakeCalls(), ElementsAre("CHANGED 22 = 3085", "CHANGED 24 = 2055"));
  EXPECT_THAT(NumbersIn(VALUE_SOURCE_EDIT, {22, 24}), ElementsAre(0x0C0D, 0x0807));
  EXPECT_FALSE(FormSetHasPendingChanges(*Loaded));
}

// One allocation after another fails while the edits of a form, or of the whole form set, are discarded. Either every
// edit of the form goes back, or the discard says that the pool ran out and the form keeps its changes pending.
TEST_F(ValueTest, ADiscardTakesEveryEditBackOrSaysThatThePoolRanOut) {
  EachScopeEditedWithOneFailure(
      [&](SETTING_SCOPE Scope) { return ChangesDiscard(Loaded.get(), FormWith(11), Scope); },
      [&](EFI_STATUS Status, bool Failed) {
        // Success is accepted even in a round where an allocation failed, but then the values must
        // all be back.
        if (Status == EFI_SUCCESS) {
          EXPECT_THAT(NumbersIn(VALUE_SOURCE_EDIT, {11, 12, 14}), ElementsAre(0x0201, 0x0A0B, 0x0605));
        } else {
          EXPECT_TRUE(Failed && Status == EFI_OUT_OF_RESOURCES && FormWith(11)->PendingChanges);
        }
      });
}

// A submit that runs out of pool fails and leaves the changes pending; one that says it succeeded has brought the
// saved copy level with what it sent, so that a later discard or save cannot bring back what was there before.
TEST_F(ValueTest, ASubmitKeepsTheSavedCopyLevelOrSaysThatThePoolRanOut) {
  EachScopeEditedWithOneFailure(
      [&](SETTING_SCOPE Scope) { return ChangesSubmit(Loaded.get(), FormWith(11), Scope); },
      [&](EFI_STATUS Status, bool Failed) {
        if (Status == EFI_SUCCESS) {
          // The two copies are compared with each other and not with fixed numbers, since what
          // matters is that no sent value differs from the saved one.
          EXPECT_EQ(NumbersIn(VALUE_SOURCE_SAVED, {11, 12, 13, 14}), NumbersIn(VALUE_SOURCE_EDIT, {11, 12, 13, 14}));
          EXPECT_FALSE(FormWith(11)->PendingChanges);
        } else {
          // What the routing of a failed send answers is its own; the changes stay pending all the same.
          EXPECT_TRUE(Failed && EFI_ERROR(Status) && FormWith(11)->PendingChanges);
        }
      });
}

TEST_F(ValueTest, ADiscardedStringIsReportedWithItsSavedTextAndAPasswordNotAtAll) {
  Driver.Data = {'a', 0, 'b', 0};
  Open({Stores(), Form(1, 0, {String(At(1, BUFFER, 0), 0, 1), Password(At(2, BUFFER, 2), 0, 1)})});
  for (const EFI_QUESTION_ID Id : {1, 2}) {
    // The text is changed directly and then published to the edit copy. That bypasses Edit, so the
    // form is marked as changed by hand below.
    Question(Id).Text()[0] = u'z';
    QuestionTextPublish(*Loaded, Question(Id));
  }
  FormWith(1)->PendingChanges = true;
  std::u16string Reported;
  Driver.OnCallback = [&](const auto& Call) {
    Reported += ::TextOf(BrowserStringGetOrNull(Call.Value->string, Driver.HiiHandle));
    return EFI_SUCCESS;
  };
  ChangesDiscard(Loaded.get(), nullptr, SCOPE_FORMSET);
  // Each field holds one character, "a" for the string and "b" for the password. A report of the
  // password's saved text would make this "ab", and a report of the edited text would bring in a
  // "z".
  EXPECT_EQ(Reported, u"a");
}

// No answer can come from a driver, so the questions of its stores load their defaults. That is
// why discarding form 2 brings question 21 back to 0xDEF and not to the 0x0403 in Driver.Data. A
// submit still succeeds and brings the saved copy level, while a direct read reports that there is
// nothing to read.
TEST_F(ValueTest, WithoutADriverTheCopiesAreStillKeptInStep) {
  Driver.HasConfigAccess = false;
  OpenAndEditAll();
  ASSERT_EQ(ChangesSubmit(Loaded.get(), FormWith(11), SCOPE_FORM), EFI_SUCCESS);
  ChangesDiscard(Loaded.get(), FormWith(21), SCOPE_FORM);
  EXPECT_EQ(NumberIn(VALUE_SOURCE_SAVED, 11), 0xAB0B);
  EXPECT_EQ(NumberIn(VALUE_SOURCE_EDIT, 21), 0xDEF);
  EXPECT_EQ(ReadFrom(VALUE_SOURCE_DRIVER, 11), EFI_NOT_FOUND);
}

TEST_F(ValueTest, DefaultsGoIntoTheEditCopiesOfTheirScope) {
  Store(u"Shared", {5, 6, 7, 8});
  OpenTwoForms();
  DefaultsApply(Loaded.get(), FormWith(11), EFI_HII_DEFAULT_CLASS_STANDARD, SCOPE_FORM);
  EXPECT_THAT(NumbersIn(VALUE_SOURCE_EDIT, {11, 12, 13, 14, 21}), ElementsAre(0xDEF, 0xDEF, 0xDEF, 0xDEF, 0x0403));
  EXPECT_TRUE(FormWith(11)->PendingChanges && !FormWith(21)->PendingChanges);

  DefaultsApply(Loaded.get(), nullptr, EFI_HII_DEFAULT_CLASS_STANDARD, SCOPE_FORMSET);
  EXPECT_THAT(NumbersIn(VALUE_SOURCE_EDIT, {21, 22, 24}), ElementsAre(0xDEF, 0xDEF, 0xDEF));
  // Defaults wait in the edit copies until a submit: the driver's data is unchanged. Unlike an
  // edit, the default of question 23 is not written to its variable either.
  EXPECT_THAT(Driver.Data, ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(Stored(u"Mode"), IsEmpty());
}

// With this scope no form set or form is passed, and both forms are still covered. The defaults
// have to be applied a second time because the discard took them back.
TEST_F(ValueTest, SystemScopeDefaultsDiscardsAndSubmitsEveryKindOfStore) {
  Store(u"Shared", {5, 6, 7, 8});
  OpenTwoForms();
  const auto ApplyDefaults = [this] {
    DefaultsApply(nullptr, nullptr, EFI_HII_DEFAULT_CLASS_STANDARD, SCOPE_SYSTEM);
    Driver.TakeCalls();
  };
  ApplyDefaults();
  ASSERT_EQ(ChangesDiscard(nullptr, nullptr, SCOPE_SYSTEM), EFI_SUCCESS);
  EXPECT_THAT(Driver.TakeCalls(), ElementsAre("CHANGED 11 = 513", "CHANGED 12 = 2571", "CHANGED 14 = 1541",
                                              "CHANGED 21 = 1027", "CHANGED 22 = 3085", "CHANGED 24 = 2055"));

  ApplyDefaults();
  ASSERT_EQ(ChangesSubmit(nullptr, nullptr, SCOPE_SYSTEM), EFI_SUCCESS);
  EXPECT_THAT(Driver.TakeCalls(), ElementsAre("Route <Data>&OFFSET=0&WIDTH=2&VALUE=0def&OFFSET=2&WIDTH=2&VALUE=0def",
                                              "Route <Named>&Mode2=0DEF&Mode=0DEF"));
  // Both questions in Shared hold 0x0DEF, stored as EF 0D. The variable Mode is still absent, so
  // even a submit does not write a default of the OWN store.
  EXPECT_THAT(Stored(u"Shared"), ElementsAre(0xEF, 0x0D, 0xEF, 0x0D));
  EXPECT_THAT(Stored(u"Mode"), IsEmpty());
}

TEST_F(ValueTest, AValueWrittenToTheDriverReachesBothCopies) {
  OpenTwoForms();
  Driver.TakeCalls();
  for (const EFI_QUESTION_ID Id : {21, 22, 24}) {
    Question(Id).HiiValue.Value.u64 = 0xABCD;
    ASSERT_EQ(WriteTo(VALUE_SOURCE_DRIVER, Id), EFI_SUCCESS);
    EXPECT_EQ(NumberIn(VALUE_SOURCE_EDIT, Id), 0xABCD);
    EXPECT_EQ(NumberIn(VALUE_SOURCE_SAVED, Id), 0xABCD);
  }
  EXPECT_THAT(Driver.TakeCalls(), ElementsAre("Route <Data>&OFFSET=2&WIDTH=2&VALUE=abcd", "Route <Named>&Mode=abcd"));
  // Shared did not exist, and this write creates it at its full size, where a submit would have
  // answered EFI_NOT_FOUND. The first two bytes are zero: the default in question 14's copy is not
  // written along with question 24.
  EXPECT_THAT(Stored(u"Shared"), ElementsAre(0, 0, 0xCD, 0xAB));

  // A variable larger than its store is refused and must keep all its bytes.
  Store(u"Shared", {1, 2, 3, 4, 5});
  EXPECT_EQ(WriteTo(VALUE_SOURCE_DRIVER, 24), EFI_BUFFER_TOO_SMALL);
  EXPECT_THAT(Stored(u"Shared"), ElementsAre(1, 2, 3, 4, 5));
}

TEST_F(ValueTest, AValueReadFromTheDriverReachesTheEditCopy) {
  OpenTwoForms();
  Driver.Data = {0, 0, 9, 0};
  Driver.Named[u"Mode"] = u"5";
  Store(u"Shared", {0, 0, 8, 0});
  // These reads must come before the check of the edit copies, since they are what updates them.
  // The text "5" supplies only the low byte of question 22, so the high byte stays from before and
  // 0x0C0D becomes 0x0C05. The saved copies do not follow.
  EXPECT_THAT(NumbersIn(VALUE_SOURCE_DRIVER, {21, 22, 24}), ElementsAre(9, 0x0C05, 8));
  EXPECT_THAT(NumbersIn(VALUE_SOURCE_SAVED, {21, 22}), ElementsAre(0x0403, 0x0C0D));
  EXPECT_THAT(NumbersIn(VALUE_SOURCE_EDIT, {21, 22, 24}), ElementsAre(9, 0x0C05, 8));

  // Five hex digits need three bytes, one more than the question's two. An answer without the
  // value asked for gives EFI_NOT_FOUND instead.
  Driver.Named[u"Mode"] = u"12345";
  EXPECT_EQ(ReadFrom(VALUE_SOURCE_DRIVER, 22), EFI_BUFFER_TOO_SMALL);
  Driver.OnExtract = [](std::u16string& Answer) { Answer = u"GUID="; };
  EXPECT_EQ(ReadFrom(VALUE_SOURCE_DRIVER, 21), EFI_NOT_FOUND);
  EXPECT_EQ(ReadFrom(VALUE_SOURCE_DRIVER, 22), EFI_NOT_FOUND);
}

TEST_F(ValueTest, NamedStringsAreCharacterTextAndARepeatedNameIsSentOnce) {
  // Four hex digits make one character: 0068 is "h" and 0069 is "i". Both questions use the same
  // name and so share one value.
  Driver.Named[u"Word"] = u"00680069";
  const EFI_STRING_ID Word = Driver.Text(u"Word");
  Open({FormDriver::NamedStore(NAMED),
        Form(1, 0, {String(At(1, NAMED, Word), 0, 2), String(At(2, NAMED, Word), 0, 2)})});
  EXPECT_EQ(std::u16string{Question(2).Text()}, u"hi");
  Driver.TakeCalls();

  StrCopy(Question(1).Text(), u"z");
  ASSERT_EQ(WriteTo(VALUE_SOURCE_DRIVER, 1), EFI_SUCCESS);
  // The write above has already brought the copies level, so the form is marked by hand to make
  // the submit send the value again. It sends Word once for both questions, in capitals, where the
  // direct write uses small letters.
  FormWith(1)->PendingChanges = true;
  ASSERT_EQ(ChangesSubmit(Loaded.get(), nullptr, SCOPE_FORMSET), EFI_SUCCESS);
  EXPECT_THAT(Driver.TakeCalls(), ElementsAre("Route <Named>&Word=007a", "Route <Named>&Word=007A"));

  FormSetPtr Again;
  ASSERT_EQ(FormSetLoad(Driver.HiiHandle, Loaded->FormSetGuid, Again, false), EFI_SUCCESS);
  // The stores are copied before the values are loaded, so that the new parse's questions are
  // filled from stores that already hold the edited text.
  ASSERT_EQ(StorageCopyFrom(*Again->Storages.First(), *Loaded->Storages.First()), EFI_SUCCESS);
  ASSERT_EQ(FormSetValuesLoad(nullptr, *Again), EFI_SUCCESS);
  EXPECT_EQ(std::u16string{QuestionOf(*Again, 1).Text()}, u"z");

  // Nine digits are one more than the eight that two characters take.
  Driver.Named[u"Word"] = u"006100620";
  EXPECT_EQ(ReadFrom(VALUE_SOURCE_DRIVER, 1), EFI_BUFFER_TOO_SMALL);
}

// The offset 0x100 lies far outside the store of four bytes, so an attempt to read or write there
// would show. The calls are not cleared after opening, so the last check covers the load as well.
TEST_F(ValueTest, AListWithoutOptionsNeverReachesTheDriver) {
  Open({Stores(), Form(1, 0, OrderedList(At(1, BUFFER, 0x100), 3, 0, {}))});
  EXPECT_EQ(ReadFrom(VALUE_SOURCE_DRIVER, 1), EFI_NOT_FOUND);
  EXPECT_EQ(WriteTo(VALUE_SOURCE_DRIVER, 1), EFI_NOT_FOUND);
  EXPECT_EQ(QuestionDefaultGet(*Loaded, *FormWith(1), Question(1), 0), EFI_NOT_FOUND);
  EXPECT_THAT(Driver.TakeCalls(), IsEmpty());
}

TEST_F(ValueTest, ClockQuestionsChangeOnlyTheirHalfOfTheTime) {
  // Static, because the functions put into gRT below are plain function pointers, whose lambdas
  // cannot capture local variables.
  static EFI_TIME Alarm{2030, 1, 2, 3, 4, 5};
  static BOOLEAN Armed = false;
  gRT->GetWakeupTime = [](BOOLEAN*, BOOLEAN*, EFI_TIME* Time) { return *Time = Alarm, EFI_SUCCESS; };
  gRT->SetWakeupTime = [](BOOLEAN Enable, const EFI_TIME* Time) { return Armed = Enable, Alarm = *Time, EFI_SUCCESS; };
  Open(Form(1, 0, {Date(At(1), QF_DATE_STORAGE_TIME), Time(At(2), QF_TIME_STORAGE_WAKEUP)}));
  EXPECT_EQ(Question(2).HiiValue.Value.time.Second, 5);

  Question(1).HiiValue.Value.date.Day = 29;
  Question(2).HiiValue.Value.time.Hour = 6;
  // Writing to the edit source sets the clock or the alarm at once, with no submit. The date
  // question must keep the hour, and the time question must keep the alarm's date and also arm it.
  ASSERT_EQ(WriteTo(VALUE_SOURCE_EDIT, 1), EFI_SUCCESS);
  ASSERT_EQ(WriteTo(VALUE_SOURCE_EDIT, 2), EFI_SUCCESS);
  EFI_TIME Now{};
  gRT->GetTime(&Now, nullptr);
  EXPECT_TRUE(Now.Year == 2024 && Now.Day == 29 && Now.Hour == 13);
  EXPECT_TRUE(Armed && Alarm.Year == 2030 && Alarm.Hour == 6);
}

TEST_F(ValueTest, OnlyAListTakesABufferFromAnExpression) {
  Driver.Data = {7, 8, 9};
  // clang-format off
  ASSERT_EQ(Parse(SetupFormSet({Stores(), Form(1, 0, {
      OrderedList(At(1, BUFFER, 0), 3, 0, Option(0, U8, 1)),
      OrderedList(At(2), 2, 0, {Option(0, U8, 1), Value(QuestionRef(1))}),
      AnyNumber(At(3), U8, Value(QuestionRef(1))),
  })})), EFI_SUCCESS);
  // clang-format on
  FormSetSettingsInit(*Loaded);
  // Question 3 is a number and cannot take the three bytes of list 1, so the load fails. List 2
  // has room for two and takes 7 and 8, in its own buffer and not as a pointer into that of list
  // 1.
  EXPECT_EQ(FormSetValuesLoad(nullptr, *Loaded), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Question(2).ValueBytes().data(), Question(2).HiiValue.Buffer);
  EXPECT_TRUE(BytesEqual(Question(2).ValueBytes(), Raw({7, 8})));
  EXPECT_TRUE(Question(3).HiiValue.IsInteger());
}

TEST_F(ValueTest, ExpressionsStandInForTheStore) {
  // The question shows half of what is stored: byte 0 holds 8 and reads as 4, and an edit to 10
  // stores 20.
  const Code Doubling{Read({Get(BUFFER, 0, U8), Uint8(2), EFI_IFR_DIVIDE_OP}),
                      Write({EFI_IFR_THIS_OP, Uint8(2), EFI_IFR_MULTIPLY_OP, Set(BUFFER, 0, U8)})};
  Driver.Data = {8, 3};
  // clang-format off
  Open({Stores(), Form(1, 0, {
      AnyNumber(At(1), U8, Doubling),
      AnyNumber(At(5, BUFFER, 0)),
      AnyNumber(At(2, BUFFER, 1), U8, Value(Uint8(7))),
      String(At(3), 0, 3, 0, Value(StringRef(Driver.Text(u"Fixed")))),
  }), FormMap(2, {{0, FORM_SET_GUID}}, AnyNumber(At(4, BUFFER, 1), U8, Doubling))});
  // clang-format on
  EXPECT_THAT(NumbersIn(VALUE_SOURCE_EDIT, {1, 2, 4}), ElementsAre(4, 7, 3));
  EXPECT_EQ(std::u16string{Question(3).Text()}, u"Fix");
  Edit(*Loaded, 1, 10);
  Edit(*Loaded, 2, 99);
  // Byte 0 is 0x14, the doubled 10. Byte 1 is still 3, so the edit of question 2 to 99 does not
  // reach the store.
  EXPECT_THAT(Question(2).Storage->EditData.Elements<UINT16>()[0], 0x0314);

  Loaded.reset();
  // Question 3 cut the text to "Fix" in its own buffer. The driver's text must stay whole and
  // outlive the form set.
  EXPECT_EQ(::TextOf(BrowserStringGetOrNull(Driver.Text(u"Fixed"), Driver.HiiHandle)), u"Fixed");
}

}  // namespace
}  // namespace Lorimel
