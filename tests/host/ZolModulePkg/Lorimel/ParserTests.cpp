// Finding and parsing form sets, well-formed and not.
#include <Guid/SetupFormSets.h>

#include <random>

#include "BrowserTest.h"
#include "LorimelDxe/Expression/Evaluate.h"
#include "LorimelDxe/FormSet/Strings.h"
#include "LorimelDxe/Parser/Parser.h"
#include "LorimelDxe/Values/Defaults.h"
#include "LorimelDxe/Values/Submit.h"

namespace Lorimel {
namespace {

using namespace Ifr;
using testing::ElementsAre;
using ParserTest = BrowserTest;

// Wraps Body in form 1 of a setup form set that declares store 1 with 4 bytes and name store 2.
// The malformed cases further down lean on these sizes: a two-byte value at offset 3 would end at
// byte 5, one past store 1.
Code InForm(const Code& Body) {
  return SetupFormSet({VarStore(FormDriver::STORE_GUID, 1, 4, "Data"), FormDriver::NamedStore(2), Form(1, 0, Body)});
}

// Nest starts as a lone true opcode and each turn puts it inside one more map, so Depth 0 gives a
// plain rule with no map. The depth is tested before it is decremented, so its wrap past zero on
// leaving the loop is never read.
Code NestedMaps(UINTN Depth) {
  Code Nest = EFI_IFR_TRUE_OP;
  while (Depth-- > 0) {
    Nest = {EFI_IFR_TRUE_OP, Map({EFI_IFR_TRUE_OP, Nest})};
  }
  return Rule(1, Nest);
}

// A form set can be asked for by the zero GUID, by its own GUID or by one of its class GUIDs.
TEST_F(ParserTest, FindsAFormSetByItsGuidItsClassOrAsTheFirst) {
  constexpr EFI_GUID Class = EFI_HII_DRIVER_HEALTH_FORMSET_GUID;
  Driver.Install({Scope(Op(EFI_IFR_FORM_SET{.Guid = FORM_SET_GUID}), Form(1, 0)),
                  FormSet(OTHER_FORM_SET_GUID, 0, 0, {SETUP_DEVICES_FORMSET_GUID, Class}, {Form(2, 0), Form(3, 0)})});
  const struct {
    EFI_GUID Asked;
    EFI_GUID Found;
    UINTN Forms;
  } Cases[] = {
      {ZERO_GUID, FORM_SET_GUID, 1}, {OTHER_FORM_SET_GUID, OTHER_FORM_SET_GUID, 2}, {Class, OTHER_FORM_SET_GUID, 2}};
  // Each case is copied because FormSetLoad writes the GUID it found over the one it was asked
  // for. Asking for Class therefore leaves OTHER_FORM_SET_GUID in Case.Asked, and the form count
  // confirms that the right set was loaded.
  for (auto Case : Cases) {
    ASSERT_EQ(FormSetLoad(Driver.HiiHandle, Case.Asked, Loaded, false), EFI_SUCCESS);
    EXPECT_EQ(Case.Asked, Case.Found);
    EXPECT_EQ(Loaded->Forms.Records().Count(), Case.Forms);
  }
  // A variable of its own, since the GUID argument is written to and a constant could not be
  // passed.
  EFI_GUID Absent = EFI_HII_PLATFORM_SETUP_FORMSET_GUID;
  EXPECT_EQ(FormSetLoad(Driver.HiiHandle, Absent, Loaded, false), EFI_NOT_FOUND);
}

TEST_F(ParserTest, TheKindOfAFormSetDecidesItsFrameBannersAndHotKeys) {
  ASSERT_EQ(Parse(FormSet(FORM_SET_GUID, 0, 0,
                          {Banner(7, 0, 0), SubClass(IFR_SUBCLASS_FRONT_PAGE), Banner(8, 5, 2), Banner(9, 6, 0),
                           Banner(9, 0, 3)})),
            EFI_SUCCESS);
  EXPECT_EQ(gFormSetKindBits, FORMSET_KIND_FRONT_PAGE);
  EXPECT_EQ(gBannerHiiHandle, Driver.HiiHandle);
  EXPECT_FALSE(gHotKeysEnabled);
  // All cells but one must stay zero. Banner 7 comes before the subclass opcode that makes this a
  // front page, and the two banners numbered 9 use row 6 and column 3, so only banner 8 at row 5,
  // column 2 is kept.
  decltype(gBannerData) Expected{};
  Expected[5][2] = 8;
  EXPECT_EQ(gBannerData, Expected);

  // The subclass adds its bit to the one the setup class gives; neither replaces the other.
  ASSERT_EQ(Parse(SetupFormSet(SubClass(IFR_SUBCLASS_FRONT_PAGE))), EFI_SUCCESS);
  EXPECT_EQ(gFormSetKindBits, FORMSET_KIND_FRONT_PAGE | FORMSET_KIND_PLATFORM_SETUP);
  // The order matters: hot keys are switched on here so that the maintenance form set after it has
  // to switch them off again.
  ASSERT_EQ(Parse(SetupFormSet({})), EFI_SUCCESS);
  EXPECT_TRUE(gHotKeysEnabled);
  ASSERT_EQ(Parse(SetupFormSet({}, SETUP_MAINTENANCE_FORMSET_GUID)), EFI_SUCCESS);
  EXPECT_FALSE(gHotKeysEnabled);
}

// Three of the five forms survive. Forms 7 and 8 sit under a true disable-if, and the false one
// nested around form 7 does not bring it back. The condition around form 1 is true followed by
// not, hence false, so that form stays.
TEST_F(ParserTest, ScopesGiveEachRecordItsConditionsAndAttributes) {
  // clang-format off
  ASSERT_EQ(Parse(SetupFormSet({
      DisableIf(EFI_IFR_TRUE_OP, {DisableIf(EFI_IFR_FALSE_OP, Form(7, 0)), Form(8, 0)}),
      DisableIf({EFI_IFR_TRUE_OP, EFI_IFR_NOT_OP}, SuppressIf(EFI_IFR_TRUE_OP, Form(1, 0))),
      FormMap(2, {{20, FORM_SET_GUID}, {21, EFI_HII_STANDARD_FORM_GUID}}, {
          EFI_IFR_MODAL_TAG_OP,
          Subtitle(0, SuppressIf(EFI_IFR_FALSE_OP, GrayOutIf(EFI_IFR_TRUE_OP, CheckBox(At(1))))),
          OneOf(At(2), U16, {
              SuppressIf(EFI_IFR_TRUE_OP, Option(0, U16, 0xFFFF'0102, 0, Image(5))),
              Raw({EFI_IFR_ONE_OF_OPTION_OP, 7, 0, 0, 0, U8, 9}),
              EFI_IFR_LOCKED_OP,
              Refresh(3),
          }),
          GotoQuestion(At(3), {4, 5, OTHER_FORM_SET_GUID, 6}),
      }),
      FormMap(3, {{30, FORM_SET_GUID}}),
  })), EFI_SUCCESS);
  // clang-format on

  ASSERT_EQ(Loaded->Forms.Records().Count(), 3);
  EXPECT_EQ(EvaluateConditionList(FindFormById(*Loaded, 1)->SuppressExpression, *Loaded, nullptr), ConditionSuppress);
  const FORM_RECORD& Standard = *FindFormById(*Loaded, 2);
  // The map's second method carries the standard form GUID, so its title 21 wins over title 20,
  // which is listed first.
  EXPECT_TRUE(Standard.FormKind == FORM_KIND_STANDARD && Standard.FormTitle == 21 && Standard.IsModal);
  // The suppress-if around form 1 closed with its scope, and the lock opcode inside question 2
  // marks that question, not the form around it.
  EXPECT_TRUE(!Standard.SuppressExpression && !Standard.IsLocked);
  // With no standard method in the map, the form takes the title of its one method and counts as
  // another kind.
  EXPECT_TRUE(FindFormById(*Loaded, 3)->FormKind == FORM_KIND_OTHER && FindFormById(*Loaded, 3)->FormTitle == 30);

  // The outer suppress-if is false and the inner gray-out is true, so gray-out is what remains.
  EXPECT_EQ(EvaluateConditionList(Question(1).Expression, *Loaded, FormWith(1)), ConditionGrayOut);
  EXPECT_TRUE(Question(1).UnderSubtitle && !Question(2).UnderSubtitle);
  // The suppress-if inside question 2 surrounds an option, so it belongs to that option and leaves
  // the question without a condition.
  EXPECT_TRUE(!Question(2).Expression && Question(2).IsLocked && Question(2).RefreshInterval == 3);
  const ONE_OF_OPTION_RECORD& Hidden = *Question(2).Options.First();
  // The option is 16 bits wide, so only the low two bytes of 0xFFFF0102 count.
  EXPECT_TRUE(Hidden.SuppressExpression && Hidden.OptionImage == 5 && Hidden.Value.Number() == 0x0102);
  // This option is 7 bytes long: six bytes up to and including the type, then a single value byte.
  // It has to be accepted although it is shorter than the full option structure.
  const ONE_OF_OPTION_RECORD& Short = *Question(2).Options.After(Hidden);
  EXPECT_TRUE(!Short.SuppressExpression && Short.Value.Number() == 9);
  EXPECT_TRUE(BytesEqual(Question(3).ValueBytes(), BytesOf(EFI_HII_REF{4, 5, OTHER_FORM_SET_GUID, 6})));
}

// Each statement in a deep nesting of conditions costs no more than one beside them.
TEST_F(ParserTest, NestedConditionsCostAsMuchAsSideBySideOnes) {
  constexpr UINTN Levels = 1000;
  Code Nested;
  Code Flat;
  // Both bodies hold the same opcodes in different arrangements, so their sizes match and any
  // difference in memory comes from nesting alone. If each statement kept its own copy of the
  // conditions around it, the nested body would need 1 + 2 + ... + 1000 = 500,500 of them against
  // 1,000.
  for (UINTN Level = 0; Level < Levels; ++Level) {
    Nested = SuppressIf(EFI_IFR_FALSE_OP, {Text(1), Nested});
    Flat += SuppressIf(EFI_IFR_FALSE_OP, Text(1));
  }
  ASSERT_EQ(Nested.size(), Flat.size());
  const auto PeakOf = [&](const Code& Body) {
    // The result is dropped on purpose: the call clears the peak left by earlier work, so that the
    // second call reports this parse alone.
    TakePeakPoolBytes();
    EXPECT_EQ(Parse(InForm(Body)), EFI_SUCCESS);
    // Frees the form set so that it does not weigh on the next measurement.
    Loaded.reset();
    return TakePeakPoolBytes();
  };
  const UINTN FlatPeak = PeakOf(Flat);
  EXPECT_LT(PeakOf(Nested), FlatPeak + FlatPeak / 4);
}

// What is known of the conditions around a statement follows each change of one of them.
TEST_F(ParserTest, SharedConditionsFollowTheValuesTheyTest) {
  Driver.Data = {0, 0, 0, 0};
  // Question 3 stands under the suppress-if alone, while 4 and 5 share both that condition and the
  // gray-out inside it.
  Open({Driver.BufferStore(1, 4),
        Form(1, 0,
             {CheckBox(At(1, 1, 0)), CheckBox(At(2, 1, 1)),
              SuppressIf(EqIdVal(1, 1),
                         {AnyNumber(At(3)), GrayOutIf(EqIdVal(2, 1), {AnyNumber(At(4)), AnyNumber(At(5))})})})});
  FORM_RECORD& Form = *FormWith(1);
  const auto Shown = [&] {
    std::vector<CONDITION_RESULT> Results;
    for (EFI_QUESTION_ID Id : {3, 4, 5}) {
      Results.push_back(EvaluateConditionList(Question(Id).Expression, *Loaded, &Form));
    }
    return Results;
  };
  EXPECT_THAT(Shown(), ElementsAre(ConditionNone, ConditionNone, ConditionNone));
  // The value is set directly on the question, with no call that announces the change, so the next
  // evaluation has to notice it by itself.
  Question(2).HiiValue = BooleanValue(true);
  EXPECT_THAT(Shown(), ElementsAre(ConditionNone, ConditionGrayOut, ConditionGrayOut));
  // Both conditions now hold for questions 4 and 5, and suppress outranks gray-out.
  Question(1).HiiValue = BooleanValue(true);
  EXPECT_THAT(Shown(), ElementsAre(ConditionSuppress, ConditionSuppress, ConditionSuppress));
  Question(2).HiiValue = BooleanValue(false);
  // From here on question 4 is not evaluated itself; its last result has to come from the
  // conditions it shares with 5 and 3. The gray-out turned false while the suppress-if was still
  // true, so evaluating 5 must refresh both. A stale gray-out would show up in the final check,
  // once the suppress-if is false too.
  EXPECT_EQ(EvaluateConditionList(Question(5).Expression, *Loaded, &Form), ConditionSuppress);
  EXPECT_EQ(LastConditionResult(Question(4).Expression), ConditionSuppress);
  Question(1).HiiValue = BooleanValue(false);
  EXPECT_EQ(EvaluateConditionList(Question(3).Expression, *Loaded, &Form), ConditionNone);
  EXPECT_EQ(LastConditionResult(Question(4).Expression), ConditionNone);
}

// Two questions at the same offset are both named, and widths are in hexadecimal: ten 16-bit list
// entries take 20 bytes, written as 14. The password with the callback flag and the time kept in
// the clock's own storage are left out. A name that is string 0 appears as an exclamation mark.
TEST_F(ParserTest, RequestsNameEveryStoredQuestionButACheckedPassword) {
  // Long enough to show that a request is not cut at some fixed length.
  const std::u16string LongName(1500, u'n');
  // clang-format off
  Open({Driver.BufferStore(1, 0x40), FormDriver::NamedStore(2), Form(1, 0, {
      AnyNumber(At(1, 1, 0x1A), U16),
      AnyNumber(At(2, 1, 0x1A), U16),
      OrderedList(At(3, 1, 0x20), 10, 0, Option(0, U16, 1)),
      Password(At(4, 1, 0, EFI_IFR_FLAG_CALLBACK), 0, 4),
      Time(At(5, 1, 8), QF_TIME_STORAGE_TIME),
      AnyNumber(At(6, 2, Driver.Text(LongName))),
      AnyNumber(At(7, 2, 0)),
  })});
  // clang-format on
  EXPECT_THAT(Driver.TakeCalls(), ElementsAre("Extract <Data>&OFFSET=1A&WIDTH=2&OFFSET=1A&WIDTH=2&OFFSET=20&WIDTH=14",
                                              "Extract <Named>&" + std::string(1500, 'n') + "&!"));
}

TEST_F(ParserTest, ALegacyMarkTurnsAnOffsetIntoAName) {
  PcdLegacyVarNameSupport = true;
  // The mark follows the question it applies to. With it, the question's 65535 is no longer taken
  // as a string number but written out in decimal as the name.
  const Code Mark = Op(EFI_IFR_GUID{{}, IFR_LEGACY_EXTENSION_GUID}, Raw({IFR_LEGACY_OP_VAR_EQ_NAME}));
  Open({FormDriver::NamedStore(2), Form(1, 0, {AnyNumber(At(1, 2, 65535)), Mark})});
  EXPECT_THAT(Driver.TakeCalls(), ElementsAre("Extract <Named>&65535"));
}

TEST_F(ParserTest, SendFormRefusesMalformedForms) {
  const Code FormSetHead = Op(EFI_IFR_FORM_SET{.Guid = FORM_SET_GUID});
  const Code Box = CheckBox(At(1));
  // Each entry breaks one rule. Some of the sums: 64-bit bounds need three values of 8 bytes, 24
  // in all, and get 23; a list of two values needs 4 bytes and gets 2; three 16-bit entries take 6
  // bytes of a 4-byte store; 0x8000 characters of two bytes make 0x10000, more than 16 bits can
  // hold. The 256 maps are one more than the 255 accepted below.
  const std::pair<const CHAR8*, Code> Cases[] = {
      {"no length before the form set", {Raw({EFI_IFR_TEXT_OP, 0}), InForm({})}},
      {"no length", InForm(Raw({EFI_IFR_TEXT_OP, 0}))},
      {"past the end", InForm(Raw({EFI_IFR_TEXT_OP, 0x7F}))},
      {"short form set", Raw({EFI_IFR_FORM_SET_OP, 4, 0, 0})},
      {"missing classes", Op(EFI_IFR_FORM_SET{.Guid = FORM_SET_GUID}, Raw({3}))},
      {"short statement", InForm(Raw({EFI_IFR_TEXT_OP, 4, 0, 0}))},
      {"short bounds", InForm(Op(EFI_IFR_NUMERIC{.Flags = EFI_IFR_NUMERIC_SIZE_8}, Number(0, 23)))},
      {"form map without a method", SetupFormSet(FormMap(1, {}))},
      {"unterminated name", SetupFormSet(Op(EFI_IFR_VARSTORE{}, Raw({'a'})))},
      {"long value list", InForm(Rule(1, Op(EFI_IFR_EQ_ID_VAL_LIST{.ListLength = 2}, Number(0, 2))))},
      {"question outside a form", SetupFormSet(Box)},
      {"statement outside a form", SetupFormSet(Text(0))},
      {"gray-out outside a form", SetupFormSet(GrayOutIf(EFI_IFR_TRUE_OP, {}))},
      {"rule outside a form", SetupFormSet(Rule(1, EFI_IFR_TRUE_OP))},
      {"value outside a form", SetupFormSet({Form(1, 0, Box), Value(EFI_IFR_TRUE_OP)})},
      {"modal outside a form", SetupFormSet(EFI_IFR_MODAL_TAG_OP)},
      {"default without a question", InForm(Default(U8, 0))},
      {"option without a question", InForm(Option(0, U8, 0))},
      {"refresh without a question", InForm(Refresh(1))},
      {"check without a question", InForm(NoSubmitIf(0, EFI_IFR_TRUE_OP))},
      {"this without a question", InForm(Rule(1, EFI_IFR_THIS_OP))},
      {"lock without a question", SetupFormSet(EFI_IFR_LOCKED_OP)},
      {"image without a scope", {FormSetHead, Image(1)}},
      {"operator without an expression", InForm(EFI_IFR_TRUE_OP)},
      {"condition at the very end", {FormSetHead, EFI_IFR_SUPPRESS_IF_OP}},
      {"an expression ends twice", InForm(Rule(1, {EFI_IFR_TRUE_OP, Scope(EFI_IFR_NOT_OP)}))},
      {"256 maps deep", InForm(NestedMaps(256))},
      {"disable-if that is no truth value", SetupFormSet(DisableIf(Uint8(1), {}))},
      {"undeclared store", InForm(CheckBox(At(1, 9)))},
      {"value past its store", InForm(AnyNumber(At(1, 1, 3), U16))},
      {"list past its store", InForm(OrderedList(At(1, 1), 3, 0, Option(0, U16, 1)))},
      {"password too long", InForm(Password(At(1), 0, 0x8000))},
      {"get from an undeclared store", InForm(Rule(1, Get(9, 0, U8)))},
      {"get of a buffer", InForm(Rule(1, Get(0, 0, EFI_IFR_TYPE_BUFFER)))},
      {"get of a name without text", InForm(Rule(1, Get(2, 999, U8)))},
  };
  // This also gives every stack its storage, which would otherwise look like a leak.
  ASSERT_EQ(Parse(SetupFormSet(DisableIf(EFI_IFR_FALSE_OP, Form(1, 0, NestedMaps(255))))), EFI_SUCCESS);
  Loaded.reset();
  for (const auto& [Name, Forms] : Cases) {
    // The new forms are installed before the blocks are counted, so whatever the installation
    // allocates is not taken for a leak of SendForm.
    Driver.Update(Forms);
    const UINTN Blocks = LivePoolBlocks();
    EXPECT_EQ(Browser->SendForm(Browser, &Driver.HiiHandle, 1, &FORM_SET_GUID, 0, nullptr, nullptr),
              EFI_INVALID_PARAMETER)
        << Name;
    // A refusal can come with the form set half built, and everything allocated up to that point
    // must be freed again.
    EXPECT_EQ(LivePoolBlocks(), Blocks) << Name;
  }
  // An end opcode right after the bare form set head gets a status of its own, so this case cannot
  // sit in the table.
  EXPECT_EQ(Parse({FormSetHead, EFI_IFR_END_OP}), EFI_ACCESS_DENIED);
}

TEST_F(ParserTest, TextQuestionsAndTextOperatorsNeedAPackageListThatTakesStrings) {
  // One body needs text for a question's value, the other for the result of an operator that
  // already runs while the disable-if is parsed.
  for (const Code& Body : {Form(1, 0, String(At(1), 0, 4)), DisableIf({EFI_IFR_TRUE_OP, ToString()}, {})}) {
    const Code Forms = FormsBlob(SetupFormSet(Body));
    // The package list holds forms and no strings. Forms is a named variable because the list is
    // given a bare pointer to its bytes.
    EFI_HII_HANDLE Handle = HiiPackagesAdd(&FORM_SET_GUID, gImageHandle, {HII_PACKAGE_BLOB{Forms.data()}});
    EXPECT_EQ(Browser->SendForm(Browser, &Handle, 1, nullptr, 0, nullptr, nullptr), EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(::TextOf(BrowserStringGetOrNull(0, Handle)), u"!");
    HiiPackagesRemove(Handle);
  }
}

// The sanitizers and the assertions are the judges here.
TEST_F(ParserTest, DamagedFormsNeverBreakTheEngine) {
  const EFI_STRING_ID Name = Driver.Text(u"Name");
  const Code Options{Option(0, U8, 1), SuppressIf(EqIdValList(1, {1, 2}), Option(0, U8, 2))};
  // clang-format off
  const Code Whole = SetupFormSet({
      Driver.BufferStore(1, 32), FormDriver::NamedStore(2), VariableStore(FORM_SET_GUID, 3, VARIABLE_BS_RT),
      VariableStore(FORM_SET_GUID, 4, VARIABLE_BS_RT, 8, "V"),
      DisableIf({EFI_IFR_TRUE_OP, EFI_IFR_NOT_OP}, Form(1, 0, {
          Rule(1, {QuestionRef(3), Uint8(1), Uint8(2), EFI_IFR_MID_OP, EFI_IFR_DUP_OP, EFI_IFR_CATENATE_OP}),
          OneOf(At(1, 1, 0), U8, {Options, Write({EFI_IFR_THIS_OP, Set(2, Name, U8)})}),
          String(At(2, 2, Name), 0, 4, 0, ComputedDefault({RuleRef(1), ToString()})),
          OrderedList(At(3, 1, 4), 4, 0, {Options, Read(RuleRef(1))}),
          GrayOutIf({Get(1, 2, U16), Map({Uint8(0), EqIdId(1, 4)})}, CheckBox(At(4, 3, Name), 1)),
          Date(At(5, 4, 0), 0, Value({Uint8(5), QuestionRef3(0, OTHER_FORM_SET_GUID)})),
          Goto(At(6, 1, 8), 1),
      })),
  });
  // clang-format on
  std::mt19937 Random{1};
  UINTN Accepted = 0;
  // The generator has a fixed seed and is used without a library distribution, so a failing round
  // fails again on the next run. Every round damages a fresh copy, so changes do not pile up.
  for (int Round = 0; Round < 3000; ++Round) {
    std::vector<UINT8> Damaged{Whole.begin(), Whole.end()};
    for (UINTN Count = 1 + Random() % 4; Count > 0; --Count) {
      // Half of the bytes drawn stay below 0x10, which more often gives small numbers like those
      // the forms really use; the other half can be anything.
      const UINT32 Limit = Random() % 2 == 0 ? 0x10 : 0x100;
      Damaged[Random() % Damaged.size()] = static_cast<UINT8>(Random() % Limit);
    }
    // Refusing damaged forms is a fine outcome; only an accepted form set goes through the steps
    // below.
    if (EFI_ERROR(Parse(Code{}.Extend([&](BlobWriter& Writer) { Writer.PutBytes(Damaged); })))) {
      continue;
    }
    ++Accepted;
    FormSetSettingsInit(*Loaded);
    FormSetValuesLoad(nullptr, *Loaded);
    DefaultsApply(Loaded.get(), nullptr, EFI_HII_DEFAULT_CLASS_STANDARD, SCOPE_FORMSET);
    ChangesDiscard(Loaded.get(), nullptr, SCOPE_FORMSET);
    for (FORM_RECORD& Each : Loaded->Forms) {
      for (STATEMENT_RECORD& Statement : Each.Statements) {
        // The statuses are ignored, since reads and writes may well fail on damaged questions.
        // What counts is that they return.
        QuestionValueWrite(*Loaded, Each, Statement, VALUE_SOURCE_DRIVER);
        QuestionValueRead(*Loaded, Each, Statement, VALUE_SOURCE_DRIVER);
      }
    }
  }
  // Keeps the test meaningful: if nearly all of the 3000 rounds were refused, the steps after
  // parsing would hardly run.
  EXPECT_GT(Accepted, 500);
}

}  // namespace
}  // namespace Lorimel
