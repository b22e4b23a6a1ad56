// Every expression opcode, and the conditions built from them.
#include <Protocol/UserManager.h>

#include "BrowserTest.h"
#include "LorimelDxe/Expression/Evaluate.h"
#include "LorimelDxe/FormSet/Strings.h"

namespace Lorimel {
namespace {

using namespace Ifr;

constexpr EFI_IFR_OPCODE YES = EFI_IFR_TRUE_OP;
constexpr EFI_IFR_OPCODE NO = EFI_IFR_FALSE_OP;
constexpr EFI_IFR_OPCODE ONES = EFI_IFR_ONES_OP;

enum : EFI_VARSTORE_ID { BUFFER = 1, NAMED, VARIABLES };
enum : EFI_QUESTION_ID { WIDE = 1, LIST, NO_OPTIONS, TODAY, WORD, NAMED_NUMBER, ELSEWHERE, MISSING };

struct CASE {
  Code Postfix;
  std::string Expected;
};

class ExpressionTest : public BrowserTest {
 protected:
  Code Str(const std::u16string& Text) { return StringRef(Driver.Text(Text)); }

  // Each case is a rule in a form that also holds the questions above and Rules.
  void Expect(const std::vector<CASE>& Cases, const Code& Rules = {}) {
    constexpr UINT8 CASE_RULE = 200;
    Driver.Data = {5, 0, 1, 0, 'a', 'b', 'c', 'h', 0, 'i', 0, 0};
    Driver.Named[u"Count"] = u"B12";
    for (UINTN Index = 0; const auto& [Postfix, Expected] : Cases) {
      SCOPED_TRACE("case " + std::to_string(Index++) + ": " + Expected);
      // clang-format off
      Open({Driver.BufferStore(BUFFER, 12), FormDriver::NamedStore(NAMED), VariableStore(FORM_SET_GUID, VARIABLES, VARIABLE_BS_RT),
          Form(1, 0, {
              OrderedList(At(LIST, BUFFER, 4), 3, 0, Option(0, U8, 1)),
              OrderedList(At(NO_OPTIONS), 3, 0, {}),
              Date(At(TODAY), QF_DATE_STORAGE_TIME),
              String(At(WORD, BUFFER, 7), 0, 2),
              AnyNumber(At(NAMED_NUMBER, NAMED, Driver.Text(u"Count")), U16),
              AnyNumber(At(WIDE, BUFFER, 0), U32),
              Rules,
              Rule(CASE_RULE, Postfix),
          }),
          Form(2, 0, {AnyNumber(At(ELSEWHERE, VARIABLES, Driver.Text(u"Own"))), Rule(9, YES)})});
      // clang-format on
      EXPECT_EQ(Evaluate(*FindRuleById(*FormWith(WIDE), CASE_RULE)), Expected);
    }
  }

  std::string Evaluate(EXPRESSION_RECORD& Expression) {
    const EFI_STATUS Status = EvaluateIfrExpression(*Loaded, FormWith(WIDE), Expression);
    const BROWSER_VALUE& Result = Expression.Result;
    std::u16string Text = u"undefined";
    if (EFI_ERROR(Status)) {
      EXPECT_EQ(Result.Type, EFI_IFR_TYPE_OTHER);
      Text = PoolFormat(u"%r", Status).get();
    } else if (Result.IsBoolean()) {
      Text = Result.Number() == 1 ? u"true" : u"false";
    } else if (Result.IsInteger()) {
      Text = PoolFormat(u"u%d %lx", 8 << Result.Type, Result.Number()).get();
    } else if (Result.IsString()) {
      Text = u"'" + ::TextOf(BrowserStringGetOrNull(Result.Value.string, Driver.HiiHandle)) + u"'";
    } else if (Result.IsBuffer()) {
      Text = u"[" + std::u16string{Result.Buffer, Result.Buffer + Result.BufferLength} + u"]";
    }
    return {Text.begin(), Text.end()};
  }
};

TEST_F(ExpressionTest, ConstantsLogicAndTheStack) {
  Expect({
      {Uint8(0xFE), "u8 FE"},
      {Uint16(0xFEDC), "u16 FEDC"},
      {Uint32(0xFEDC'BA98), "u32 FEDCBA98"},
      {Uint64(0x1'0000'0000), "u64 100000000"},
      {EFI_IFR_ZERO_OP, "u8 0"},
      {EFI_IFR_ONE_OP, "u8 1"},
      {ONES, "u64 FFFFFFFFFFFFFFFF"},
      {EFI_IFR_VERSION_OP, "u16 231"},
      {{QuestionRef(LIST), EFI_IFR_UNDEFINED_OP, EFI_IFR_NOT_OP}, "undefined"},
      {{NO, EFI_IFR_NOT_OP}, "true"},
      {{Uint8(0), EFI_IFR_NOT_OP}, "undefined"},
      {{YES, NO, EFI_IFR_AND_OP}, "false"},
      {{NO, YES, EFI_IFR_OR_OP}, "true"},
      {{YES, Uint8(1), EFI_IFR_AND_OP}, "undefined"},
      {{YES, Uint8(2), Uint8(3), EFI_IFR_CONDITIONAL_OP}, "u8 3"},
      {{NO, QuestionRef(LIST), QuestionRef(LIST), EFI_IFR_CONDITIONAL_OP}, "[abc]"},
      {{Uint8(1), Uint8(2), Uint8(3), EFI_IFR_CONDITIONAL_OP}, "undefined"},
      {{Uint8(3), EFI_IFR_DUP_OP, EFI_IFR_ADD_OP}, "u64 6"},
      {{}, "Access Denied"},
      {{YES, EFI_IFR_AND_OP}, "Access Denied"},
      {{YES, YES}, "Invalid Parameter"},
  });
}

TEST_F(ExpressionTest, ArithmeticAndComparison) {
  Expect({
      {{YES, Uint8(1), EFI_IFR_ADD_OP}, "u64 2"},
      {{Uint8(1), Uint8(2), EFI_IFR_SUBTRACT_OP}, "u64 FFFFFFFFFFFFFFFF"},
      {{Uint8(3), Uint64(0x1'0000'0002), EFI_IFR_MULTIPLY_OP}, "u64 300000006"},
      {{ONES, Uint64(0x1'0000'0000), EFI_IFR_DIVIDE_OP}, "u64 FFFFFFFF"},
      {{Uint8(7), Uint64(0x1'0000'0003), EFI_IFR_MODULO_OP}, "u64 7"},
      {{Uint8(7), Uint8(0), EFI_IFR_DIVIDE_OP}, "Invalid Parameter"},
      {{Uint8(7), Uint8(0), EFI_IFR_MODULO_OP}, "Invalid Parameter"},
      {{Uint8(6), Uint8(3), EFI_IFR_BITWISE_AND_OP}, "u64 2"},
      {{Uint8(6), Uint8(3), EFI_IFR_BITWISE_OR_OP}, "u64 7"},
      {{Uint8(1), EFI_IFR_BITWISE_NOT_OP}, "u64 FFFFFFFFFFFFFFFE"},
      {{Uint8(1), Uint8(63), EFI_IFR_SHIFT_LEFT_OP}, "u64 8000000000000000"},
      {{ONES, Uint8(60), EFI_IFR_SHIFT_RIGHT_OP}, "u64 F"},
      {{Uint8(1), Uint8(64), EFI_IFR_SHIFT_LEFT_OP}, "Invalid Parameter"},
      {{Uint8(1), Uint8(64), EFI_IFR_SHIFT_RIGHT_OP}, "Invalid Parameter"},
      {{Str(u"1"), Uint8(1), EFI_IFR_ADD_OP}, "undefined"},
      {{Uint8(1), Uint64(1), EFI_IFR_EQUAL_OP}, "true"},
      {{ONES, EFI_IFR_TO_BOOLEAN_OP, YES, EFI_IFR_NOT_EQUAL_OP}, "false"},
      {{ONES, Uint8(1), EFI_IFR_GREATER_THAN_OP}, "false"},
      {{Uint8(2), Uint8(2), EFI_IFR_GREATER_EQUAL_OP}, "true"},
      {{Str(u"ab"), Str(u"b"), EFI_IFR_LESS_THAN_OP}, "true"},
      {{QuestionRef(LIST), QuestionRef(NO_OPTIONS), EFI_IFR_LESS_EQUAL_OP}, "false"},
      {{QuestionRef(TODAY), EFI_IFR_DUP_OP, EFI_IFR_EQUAL_OP}, "undefined"},
      {{Str(u"abc"), QuestionRef(LIST), EFI_IFR_EQUAL_OP}, "undefined"},
      {{StringRef(0), Str(u"b"), EFI_IFR_EQUAL_OP}, "Invalid Parameter"},
  });
}

TEST_F(ExpressionTest, Conversions) {
  Code NineBytes{QuestionRef(LIST), QuestionRef(LIST), QuestionRef(LIST), EFI_IFR_CATENATE_OP, EFI_IFR_CATENATE_OP};
  Expect({
      {{Str(u"tRue"), EFI_IFR_TO_BOOLEAN_OP}, "true"},
      {{Str(u"false"), EFI_IFR_TO_BOOLEAN_OP}, "false"},
      {{Str(u"yes"), EFI_IFR_TO_BOOLEAN_OP}, "undefined"},
      {{QuestionRef(LIST), EFI_IFR_TO_BOOLEAN_OP}, "true"},
      {{QuestionRef(NO_OPTIONS), EFI_IFR_TO_BOOLEAN_OP}, "false"},
      {{Str(u" 016 apples"), EFI_IFR_TO_UINT_OP}, "u64 10"},
      {{Str(u"1f 0x"), EFI_IFR_TO_UINT_OP}, "u64 1F"},
      {{QuestionRef(LIST), EFI_IFR_TO_UINT_OP}, "u64 636261"},
      {{NineBytes, EFI_IFR_TO_UINT_OP}, "undefined"},
      {{ONES, ToString(EFI_IFR_STRING_UNSIGNED_DEC)}, "'18446744073709551615'"},
      {{ONES, ToString(EFI_IFR_STRING_SIGNED_DEC)}, "'-1'"},
      {{Uint64(1ULL << 63), ToString(EFI_IFR_STRING_SIGNED_DEC)}, "'-9223372036854775808'"},
      {{Uint8(255), ToString(EFI_IFR_STRING_LOWERCASE_HEX)}, "'FF'"},
      {{Uint8(255), ToString(4)}, "undefined"},
      {{YES, ToString()}, "'True'"},
      {{QuestionRef(TODAY), ToString()}, "undefined"},
      {{QuestionRef(LIST), ToString(8), EFI_IFR_LENGTH_OP}, "u64 2"},
      {{QuestionRef(LIST), ToString(0)}, "'abc'"},
      {{QuestionRef(LIST), Uint8(0), Uint8(0), EFI_IFR_MID_OP, ToString(8)}, "''"},
  });
}

TEST_F(ExpressionTest, StringsAndBuffers) {
  const Code Digits = Str(u"0123456789");
  const auto Doubled = [](Code Value, int Times) {
    while (Times-- > 0) {
      Value += {EFI_IFR_DUP_OP, EFI_IFR_CATENATE_OP};
    }
    return Value;
  };
  Expect({
      {{Uint16(Driver.Text(u"two")), EFI_IFR_STRING_REF2_OP}, "'two'"},
      {{Uint32(0x1'0002), EFI_IFR_STRING_REF2_OP}, "undefined"},
      {{Str(u"aB"), EFI_IFR_TO_LOWER_OP}, "'ab'"},
      {{Str(u"aB"), EFI_IFR_TO_UPPER_OP}, "'AB'"},
      {{QuestionRef(LIST), EFI_IFR_LENGTH_OP}, "u64 3"},
      {{StringRef(0), EFI_IFR_LENGTH_OP}, "u64 1"},
      {{QuestionRef(WORD), Str(u" there"), EFI_IFR_CATENATE_OP}, "'hi there'"},
      {{QuestionRef(LIST), QuestionRef(LIST), Uint8(1), Uint8(1), EFI_IFR_MID_OP, EFI_IFR_CATENATE_OP}, "[babc]"},
      {{QuestionRef(LIST), Digits, EFI_IFR_CATENATE_OP}, "undefined"},
      {{Doubled(QuestionRef(LIST), 14), EFI_IFR_LENGTH_OP}, "u64 C000"},
      {Doubled(QuestionRef(LIST), 15), "undefined"},
      {Doubled(Digits, 20), "undefined"},
      {{Doubled(QuestionRef(LIST), 4), ToString(0), EFI_IFR_LENGTH_OP}, "u64 25"},
      {{Str(u"0*9"), Digits, EFI_IFR_MATCH_OP}, "true"},
      {{Digits, Str(u"0*9"), EFI_IFR_MATCH_OP}, "false"},
      {{Str(u"ABAB"), Str(u"ab"), Uint8(1), Find(EFI_IFR_FF_CASE_INSENSITIVE)}, "u64 2"},
      {{Str(u"ABAB"), Str(u"ab"), Uint8(0), Find()}, "u64 FFFFFFFFFFFFFFFF"},
      {{Digits, Str(u""), Uint8(10), Find()}, "u64 FFFFFFFFFFFFFFFF"},
      {Find(2), "Invalid Parameter"},
      {{Digits, Uint8(2), Uint8(3), EFI_IFR_MID_OP}, "'234'"},
      {{Digits, Uint8(7), ONES, EFI_IFR_MID_OP}, "'789'"},
      {{Digits, ONES, Uint8(1), EFI_IFR_MID_OP}, "''"},
      {{QuestionRef(LIST), Uint8(1), Uint8(0), EFI_IFR_MID_OP}, "[]"},
      {{Str(u"a, b, c"), Str(u", "), Uint8(1), EFI_IFR_TOKEN_OP}, "'b'"},
      {{Str(u"a, b, c"), Str(u", "), Uint8(3), EFI_IFR_TOKEN_OP}, "''"},
      {{Digits, Str(u""), ONES, EFI_IFR_TOKEN_OP}, "''"},
      {{Str(u"1a-b"), Str(u"09az"), Uint8(0), Span(EFI_IFR_FLAGS_FIRST_NON_MATCHING)}, "u64 2"},
      {{Str(u"1a-b"), Str(u"az-"), Uint8(2), Span(EFI_IFR_FLAGS_FIRST_MATCHING)}, "u64 3"},
      {{Digits, Str(u"09"), Uint8(0), Span(2)}, "u64 A"},
      {{Digits, Str(u"09"), Uint8(10), Span()}, "undefined"},
  });
}

TEST_F(ExpressionTest, QuestionsRulesAndMaps) {
  const Code Pairs = Map({Uint8(1), Uint8(10), {Uint8(1), Uint8(1), EFI_IFR_ADD_OP}, Uint8(20)});
  Expect(
      {
          {EqIdVal(NAMED_NUMBER, 0xB12), "true"},
          {EqIdVal(WIDE, 5), "false"},
          {EqIdVal(WORD, 5), "undefined"},
          {EqIdVal(MISSING, 0), "undefined"},
          {EqIdId(WIDE, NAMED_NUMBER), "false"},
          {EqIdId(WORD, WORD), "true"},
          {EqIdId(WIDE, MISSING), "undefined"},
          {EqIdValList(WIDE, {4, 5}), "true"},
          {EqIdValList(WIDE, {}), "false"},
          {EFI_IFR_THIS_OP, "u32 10005"},
          {QuestionRef(MISSING), "Not Found"},
          {{Uint8(WORD), EFI_IFR_QUESTION_REF2_OP}, "'hi'"},
          {{Uint8(MISSING), EFI_IFR_QUESTION_REF2_OP}, "undefined"},
          {{Uint8(WIDE), EFI_IFR_QUESTION_REF3_OP}, "u32 10005"},
          {{Uint8(WIDE), QuestionRef3(0, FORM_SET_GUID)}, "u32 10005"},
          {{Uint8(WIDE), QuestionRef3(0, OTHER_FORM_SET_GUID)}, "undefined"},
          {{Uint8(8), Set(VARIABLES, Driver.Text(u"Own"), U8), EqIdVal(ELSEWHERE, 8), EFI_IFR_AND_OP}, "true"},
          {RuleRef(1), "[abc]"},
          {{YES, RuleRef(2)}, "Access Denied"},
          {RuleRef(9), "undefined"},
          {{Uint8(2), Pairs, Uint8(1), EFI_IFR_ADD_OP}, "u64 15"},
          {{Uint8(3), Pairs}, "undefined"},
          {{Uint8(1), Map({Uint8(2)})}, "Invalid Parameter"},
          {{QuestionRef(WORD), Map({Str(u"hi"), {Uint8(2), Pairs}})}, "u8 14"},
          {{Uint8(1), Map({{YES, EFI_IFR_UNDEFINED_OP}, NO, Uint8(1), YES})}, "true"},
          {Security(FORM_SET_GUID), "true"},
      },
      {Rule(1, QuestionRef(LIST)), Rule(2, EFI_IFR_NOT_OP)});
}

TEST_F(ExpressionTest, RulesThatNeverEndOrExplodeFail) {
  Code Rules{Rule(0, Uint8(1)), Rule(100, RuleRef(101)), Rule(101, RuleRef(100))};
  for (UINT8 Id = 1; Id <= 30; ++Id) {
    Rules += Rule(Id, {RuleRef(Id - 1), RuleRef(Id - 1), EFI_IFR_ADD_OP});
  }
  Expect({{RuleRef(100), "Invalid Parameter"}, {RuleRef(30), "Invalid Parameter"}, {RuleRef(8), "u64 100"}}, Rules);
}

TEST_F(ExpressionTest, GetAndSetReachStoresAndTheClock) {
  const EFI_STRING_ID Count = Driver.Text(u"Count");
  const EFI_STRING_ID Own = Driver.Text(u"Own");
  const auto SetThenGet = [](const Code& Value, const Code& Setter, const Code& Getter) {
    return Code{Value, Setter, NO, Getter, EFI_IFR_CONDITIONAL_OP};
  };
  Expect({
      {Get(BUFFER, 2, U16), "u16 1"},
      {SetThenGet(Uint32(0x1234'5678), Set(BUFFER, 1, U16), Get(BUFFER, 0, U32)), "u32 567805"},
      {Get(BUFFER, 11, U16), "undefined"},
      {{ONES, Set(BUFFER, 11, U16)}, "false"},
      {Get(NAMED, Count, U16), "u16 B12"},
      {Get(NAMED, Count, U8), "undefined"},
      {Get(NAMED, Own, U8), "Not Found"},
      {SetThenGet(Uint16(0xAB12), Set(NAMED, Count, U16), Get(NAMED, Count, U32)), "u32 AB12"},
      {{Str(u"x"), Set(NAMED, Count, EFI_IFR_TYPE_STRING)}, "false"},
      {Get(VARIABLES, Own, U8), "Not Found"},
      {SetThenGet(Uint8(9), Set(VARIABLES, Own, U8), Get(VARIABLES, Own, U8)), "u8 9"},
      {Get(0, 0, EFI_IFR_TYPE_DATE), "u16 7E8"},
      {Get(0, 1, EFI_IFR_TYPE_DATE), "Invalid Parameter"},
      {SetThenGet(Uint8(7), Set(0, 1, EFI_IFR_TYPE_TIME), Get(0, 1, EFI_IFR_TYPE_TIME)), "u8 7"},
      {Get(0, 0, U8), "Unsupported"},
  });
}

TEST_F(ExpressionTest, QuestionsOfAnotherDriverAreReadFromIt) {
  FormDriver Other;
  Other.Data = {'x', 'y', 'o', 0, 'k', 0};
  Other.Install(SetupFormSet(
      {Other.BufferStore(1, 6), Form(1, 0, {OrderedList(At(1, 1), 2, 0, Option(0, U8, 1)), String(At(2, 1, 2), 0, 2)})},
      OTHER_FORM_SET_GUID));
  const std::u16string Path = Other.PathText();
  const auto Foreign = [&](UINT8 Id, const std::u16string& PathText) {
    return Code{Uint8(Id), QuestionRef3(Driver.Text(PathText), ZERO_GUID)};
  };
  Expect({
      {Foreign(1, Path), "[xy]"},
      {Foreign(2, Path + u"0"), "'ok'"},
      {Foreign(3, Path), "undefined"},
      {Foreign(1, Path.substr(0, Path.size() - 8)), "undefined"},
      {Foreign(1, u""), "undefined"},
  });

  // The parser refuses the undefined result; it does not start a second parse.
  Other.TakeCalls();
  EXPECT_EQ(Parse(SetupFormSet(DisableIf({Foreign(1, Path), EFI_IFR_TO_BOOLEAN_OP}, {}))), EFI_INVALID_PARAMETER);
  EXPECT_THAT(Other.TakeCalls(), testing::IsEmpty());
}

TEST_F(ExpressionTest, FormSetsThatReadEachOtherFail) {
  const auto Reading = [](const EFI_GUID& Guid) {
    return Form(1, 0, AnyNumber(At(1), U8, Value({Uint8(1), QuestionRef3(0, Guid)})));
  };
  ASSERT_EQ(
      Parse({SetupFormSet(Reading(OTHER_FORM_SET_GUID)), SetupFormSet(Reading(FORM_SET_GUID), OTHER_FORM_SET_GUID)}),
      EFI_SUCCESS);
  EXPECT_EQ(ReadFrom(VALUE_SOURCE_EDIT, 1), EFI_INVALID_PARAMETER);
}

TEST_F(ExpressionTest, SecurityAsksTheUserManager) {
  static const Code Record{
      Field(EFI_USER_INFO{.InfoType = EFI_USER_INFO_ACCESS_POLICY_RECORD, .InfoSize = 24 + 24 + 24}),
      Field(EFI_USER_INFO_ACCESS_CONTROL{1, 24}), Field(OTHER_FORM_SET_GUID),
      Field(EFI_USER_INFO_ACCESS_CONTROL{EFI_USER_INFO_ACCESS_SETUP, 24}), Field(FORM_SET_GUID)};
  static const EFI_USER_MANAGER_PROTOCOL Manager{
      .Current = [](auto*, auto*) { return EFI_SUCCESS; },
      .GetInfo =
          [](auto*, auto*, auto*, EFI_USER_INFO* Info, UINTN* Size) {
            if (std::exchange(*Size, Record.size()) < Record.size()) {
              return EFI_BUFFER_TOO_SMALL;
            }
            CopyMem(Info, Record.data(), Record.size());
            return EFI_SUCCESS;
          },
      .GetNextInfo = [](auto*, auto*,
                        void** Info) { return std::exchange(*Info, Info) == nullptr ? EFI_SUCCESS : EFI_NOT_FOUND; },
  };
  ASSERT_EQ(InstallOnNewHandle(&Manager), EFI_SUCCESS);
  Expect({{Security(FORM_SET_GUID), "true"}, {Security(OTHER_FORM_SET_GUID), "false"}});
}

TEST_F(ExpressionTest, EvaluationsFreeTheBuffersThatTheyDrop) {
  Expect({{{QuestionRef(LIST), EFI_IFR_DUP_OP, Map({{QuestionRef(LIST), EFI_IFR_UNDEFINED_OP}, YES})}, "undefined"}},
         Rule(1, QuestionRef(LIST)));
  const auto EvaluateAll = [this] {
    for (EXPRESSION_RECORD& Each : FormWith(WIDE)->Expressions) {
      Evaluate(Each);
    }
    return LivePoolBlocks();
  };
  EXPECT_EQ(EvaluateAll(), EvaluateAll());
}

TEST_F(ExpressionTest, TheStrongestTrueConditionWinsUnlessOneFails) {
  // clang-format off
  Open(Form(1, 0, SuppressIf(YES, {
      GrayOutIf(YES, {CheckBox(At(1)), DisableIf(YES, CheckBox(At(2)))}),
      DisableIf(Uint8(1), CheckBox(At(3))),
      GrayOutIf(QuestionRef(MISSING), CheckBox(At(4))),
  })));
  // clang-format on
  const auto ConditionOf = [this](EFI_QUESTION_ID Id) {
    return EvaluateConditionList(Question(Id).Expression, *Loaded, FormWith(Id));
  };
  EXPECT_EQ(ConditionOf(1), ConditionSuppress);
  EXPECT_EQ(ConditionOf(2), ConditionDisable);
  EXPECT_EQ(ConditionOf(3), ConditionSuppress);
  EXPECT_EQ(ConditionOf(4), ConditionNone);
}

}  // namespace
}  // namespace Lorimel
