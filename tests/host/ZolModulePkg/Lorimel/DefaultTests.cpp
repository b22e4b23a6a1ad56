// Where a question's default comes from.
#include "BrowserTest.h"
#include "LorimelDxe/Expression/Evaluate.h"
#include "LorimelDxe/FormSet/Retained.h"
#include "LorimelDxe/FormSet/Strings.h"
#include "LorimelDxe/Values/Defaults.h"

namespace Lorimel {
namespace {

using namespace Ifr;
using testing::ElementsAre;

class DefaultTest : public BrowserTest {
 protected:
  EFI_STATUS TakeDefault(EFI_QUESTION_ID Id, EFI_DEFAULT_ID Store = EFI_HII_DEFAULT_CLASS_STANDARD) {
    return QuestionDefaultGet(*Loaded, *FormWith(Id), Question(Id), Store);
  }

  std::vector<UINT8> BytesOfQuestion(EFI_QUESTION_ID Id) const {
    return {Question(Id).ValueBytes().begin(), Question(Id).ValueBytes().end()};
  }
};

TEST_F(DefaultTest, TheFormGivesADefaultOrRepairsTheValue) {
  const QUESTION Stored = At(1, 1);
  const Code Options{SuppressIf(EFI_IFR_TRUE_OP, Option(0, U8, 1, EFI_IFR_OPTION_DEFAULT)), Option(0, U8, 2),
                     Option(0, U8, 3, EFI_IFR_OPTION_DEFAULT_MFG), Option(0, U8, 5)};
  const struct {
    Code Asked;
    UINT8 Current;
    EFI_DEFAULT_ID Store;
    EFI_STATUS Status;
    UINT64 Expected;
  } Cases[] = {
      {AnyNumber(Stored, U8, {Default(U8, 4), Default(U8, 6, 3)}), 5, 3, EFI_SUCCESS, 6},
      {AnyNumber(Stored, U8, Op(EFI_IFR_DEFAULT{}, Raw({9}))), 5, 0, EFI_SUCCESS, 0},
      {AnyNumber(Stored, U8, ComputedDefault({Uint8(2), Uint8(4), EFI_IFR_ADD_OP})), 5, 0, EFI_SUCCESS, 6},
      {AnyNumber(Stored, U8, ComputedDefault(QuestionRef(9))), 5, 0, EFI_NOT_FOUND, 5},
      {AnyNumber(Stored, U8, Default(EFI_IFR_TYPE_STRING, 1)), 5, 0, EFI_INVALID_PARAMETER, 5},
      {AnyNumber(Stored, U8, Default(EFI_IFR_TYPE_BUFFER, 1)), 5, 0, EFI_INVALID_PARAMETER, 5},
      {Numeric(Stored, U8, {1, 10, 1}), 5, 0, EFI_NOT_FOUND, 5},
      {Numeric(Stored, U8, {1, 10, 1}), 20, 0, EFI_SUCCESS, 1},
      {OneOf(Stored, U8, Options), 5, 1, EFI_SUCCESS, 3},
      {OneOf(Stored, U8, Options), 5, 0, EFI_NOT_FOUND, 5},
      {OneOf(Stored, U8, Options), 4, 0, EFI_SUCCESS, 2},
      {CheckBox(Stored, EFI_IFR_CHECKBOX_DEFAULT), 0, 0, EFI_SUCCESS, 1},
      {CheckBox(Stored, EFI_IFR_CHECKBOX_DEFAULT), 1, 1, EFI_SUCCESS, 0},
      {CheckBox(Stored, EFI_IFR_CHECKBOX_DEFAULT), 0, 2, EFI_NOT_FOUND, 0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(&Case - Cases);
    Driver.Data = {Case.Current};
    Open({Driver.BufferStore(1, 1), Form(1, 0, Case.Asked)});
    for (EXPRESSION_RECORD& Condition : FormWith(1)->Expressions) {
      EvaluateIfrExpression(*Loaded, FormWith(1), Condition);
    }
    EXPECT_EQ(TakeDefault(1, Case.Store), Case.Status);
    EXPECT_EQ(Question(1).HiiValue.Number(), Case.Expected);
  }
}

// Defaults are taken in order, and each question's conditions see the defaults taken before it, even where they enclose
// both.
TEST_F(DefaultTest, AConditionSeesTheDefaultsOfTheQuestionsBeforeIt) {
  Driver.Data = {0, 0};
  Open({Driver.BufferStore(1, 2), Form(1, 0,
                                       DisableIf(EqIdVal(1, 1), {CheckBox(At(1, 1, 0), EFI_IFR_CHECKBOX_DEFAULT),
                                                                 AnyNumber(At(2, 1, 1), U8, Default(U8, 7))}))});
  ASSERT_EQ(DefaultsApply(Loaded.get(), nullptr, EFI_HII_DEFAULT_CLASS_STANDARD, SCOPE_FORMSET), EFI_SUCCESS);
  EXPECT_EQ(NumberIn(VALUE_SOURCE_EDIT, 1), 1);
  EXPECT_EQ(NumberIn(VALUE_SOURCE_EDIT, 2), 0);
}

TEST_F(DefaultTest, TheDriversCallbackComesFirstAndItsAlternativeConfigurationSecond) {
  // clang-format off
  Open({Driver.BufferStore(1, 1), FormDriver::NamedStore(2), Form(1, 0, {
      AnyNumber(At(1, 1, 0, EFI_IFR_FLAG_CALLBACK), U8, Default(U8, 1)),
      AnyNumber(At(2, 2, Driver.Text(u"Mode"))),
  })});
  // clang-format on
  Driver.OnExtract = [this](std::u16string& Answer) {
    Answer += Answer.starts_with(Driver.DataHeader())
                  ? u"&" + Driver.DataHeader() + u"&ALTCFG=0000&OFFSET=0&WIDTH=1&VALUE=02"
                  : u"&" + Driver.NamedHeader() + u"&ALTCFG=0000&Mode2=09&Mode=04";
  };
  Driver.TakeCalls();
  ASSERT_EQ(TakeDefault(1), EFI_SUCCESS);
  ASSERT_EQ(TakeDefault(2), EFI_SUCCESS);
  EXPECT_EQ(Question(1).HiiValue.Number(), 2);
  EXPECT_EQ(Question(2).HiiValue.Number(), 4);
  EXPECT_THAT(Driver.TakeCalls(), ElementsAre("0x1000 1", "Extract <Data>&OFFSET=0&WIDTH=1", "Extract <Named>&Mode"));

  Driver.OnCallback = [](const auto& Call) { return Call.Value->u8 = 3, EFI_SUCCESS; };
  for (const EFI_DEFAULT_ID Store : {2, 0x4001, 0x8FFF, 0xC000, 3}) {
    TakeDefault(1, Store);
  }
  EXPECT_EQ(Question(1).HiiValue.Number(), 3);
  EXPECT_THAT(Driver.TakeCalls(),
              ElementsAre("0x1002 1", "0x2001 1", "0x3fff 1", "0x4000 1", "Extract <Data>&OFFSET=0&WIDTH=1"));
}

TEST_F(DefaultTest, ListsAndStringsKeepTheirOwnBuffers) {
  const Code Options{Option(0, U8, 3), Option(0, U8, 1), Option(0, U8, 2)};
  const EFI_STRING_ID Preset = Driver.Text(u"preset");
  Driver.Data.assign(4, 9);
  // clang-format off
  Open({Driver.BufferStore(1, 4), Form(1, 0, {
      OrderedList(At(1), 2, 0, Options),
      OrderedList(At(2, 1), 4, 0, Options),
      OrderedList(At(3), 3, 0, {Options, ComputedDefault(QuestionRef(1))}),
      OrderedList(At(4, 0, 0, EFI_IFR_FLAG_CALLBACK), 30, 0, Options),
      String(At(5), 0, 8, 0, Default(EFI_IFR_TYPE_STRING, Preset)),
  })});
  // clang-format on
  ASSERT_EQ(TakeDefault(2), EFI_SUCCESS);
  EXPECT_THAT(BytesOfQuestion(1), ElementsAre(3, 1));
  EXPECT_THAT(BytesOfQuestion(2), ElementsAre(3, 1, 2, 0));
  EXPECT_THAT(BytesOfQuestion(3), ElementsAre(3, 1, 0));
  EXPECT_EQ(Question(3).HiiValue.Buffer, Question(3).BufferValue.Data());

  Driver.OnCallback = [](const auto& Call) { return SetMem(Call.Value, 30, 7), EFI_SUCCESS; };
  ASSERT_EQ(TakeDefault(4), EFI_SUCCESS);
  EXPECT_EQ(BytesOfQuestion(4), std::vector<UINT8>(30, 7));

  EXPECT_EQ(std::u16string{Question(5).Text()}, u"preset");
  Loaded.reset();
  EXPECT_EQ(::TextOf(BrowserStringGetOrNull(Preset, Driver.HiiHandle)), u"preset");
}

TEST_F(DefaultTest, AQuestionWithoutAStoreStartsFromTheDriverOrItsDefaultUnlessDisabled) {
  Driver.OnCallback = [](const auto& Call) {
    return Call.QuestionId == 1 ? (Call.Value->u8 = 9, EFI_SUCCESS) : EFI_UNSUPPORTED;
  };
  const auto Asked = [](EFI_QUESTION_ID Id) {
    return AnyNumber(At(Id, 0, 0, EFI_IFR_FLAG_CALLBACK), U8, Default(U8, 4));
  };
  Open(Form(1, 0, {Asked(1), Asked(2), DisableIf(EFI_IFR_TRUE_OP, Asked(3))}));
  EXPECT_THAT(Driver.TakeCalls(), ElementsAre("RETRIEVE 1", "RETRIEVE 2", "0x1000 2"));
  EXPECT_EQ(Question(1).HiiValue.Number(), 9);
  EXPECT_EQ(Question(2).HiiValue.Number(), 4);
  EXPECT_EQ(Question(3).HiiValue.Number(), 0);
}

// Pool fails at one allocation after another, one at a time, while defaults are applied at each scope to a form set
// with both kinds of store and a default that only the driver knows. Either every question has its default in the edit
// copy, or the result says that the pool ran out.
TEST_F(DefaultTest, DefaultsAreAllInPlaceOrOutOfResourcesWherePoolFails) {
  Driver.Data = {0, 0};
  Driver.Named[u"Mode"] = u"00";
  for (const SETTING_SCOPE Scope : {SCOPE_FORM, SCOPE_FORMSET, SCOPE_SYSTEM}) {
    bool Failed = true;
    for (UINTN Successes = 0; Failed; ++Successes) {
      // clang-format off
      Open({Driver.BufferStore(1, 2), FormDriver::NamedStore(2), Form(1, 0, {
          AnyNumber(At(1, 1, 0), U8, Default(U8, 4)),
          AnyNumber(At(2, 2, Driver.Text(u"Mode")), U8, Default(U8, 5)),
          AnyNumber(At(3, 1, 1)),
      })});
      // clang-format on
      // The header is spelled in pool, so it is spelled before any allocation fails.
      Driver.OnExtract = [Header = Driver.DataHeader()](std::u16string& Answer) {
        if (Answer.starts_with(Header + u"&OFFSET=1&WIDTH=1")) {
          Answer += u"&" + Header + u"&ALTCFG=0000&OFFSET=1&WIDTH=1&VALUE=06";
        }
      };
      FailPoolAllocations(Successes, 1);
      const EFI_STATUS Status = DefaultsApply(Loaded.get(), FormWith(1), EFI_HII_DEFAULT_CLASS_STANDARD, Scope);
      Failed = PoolAllocationsFailed();
      RestorePoolAllocations();
      // System scope loads and keeps a parse of its own.
      if (FORMSET_RECORD* Kept = Scope == SCOPE_SYSTEM ? RetainedFormSetFind(Driver.HiiHandle) : nullptr) {
        ListRemoveEntry(&Kept->ListLinks);
        Loaded.reset(Kept);
      }
      // What the questions hold is what a save would send.
      const auto Held = [this] {
        return std::array{Question(1).HiiValue.Number(), Question(2).HiiValue.Number(), Question(3).HiiValue.Number()};
      };
      const auto Shown = Held();
      EXPECT_EQ(Shown, (std::array{NumberIn(VALUE_SOURCE_EDIT, 1), NumberIn(VALUE_SOURCE_EDIT, 2),
                                   NumberIn(VALUE_SOURCE_EDIT, 3)}))
          << Scope << " " << Successes;
      if (Status == EFI_SUCCESS) {
        EXPECT_THAT(Shown, ElementsAre(4, 5, 6)) << Scope << " " << Successes;
      } else {
        EXPECT_TRUE(Failed && Status == EFI_OUT_OF_RESOURCES) << Scope << " " << Successes;
      }
      ASSERT_FALSE(HasFailure());
    }
  }
}

}  // namespace
}  // namespace Lorimel
