// A driver's forms are shown by Lorimel, and a user presses keys in them.
//
// The first piece of an input is the keys. Each further one is an opcode, whose length is that of the piece where it
// is given as zero. Unless they begin with a form set of their own, they are the first form of a prepared one.
#include <Library/EventLib.h>

#include "Fuzz.h"
#include "Keys.h"
#include "ZolModulePkg/Lorimel/BrowserTest.h"

namespace {

using namespace Ifr;
using namespace Lorimel;
using Fuzz::Blob;

// The store decides how a question's Info is read: as a byte offset in BUFFER and ONE_VARIABLE, as
// the string id of a name in NAMED and VARIABLES.
enum : EFI_VARSTORE_ID { BUFFER = 1, NAMED, VARIABLES, ONE_VARIABLE };
// These have to follow the order in which Scene adds its strings, from "Word" as 2 up to the
// driver's path as 7.
enum : EFI_STRING_ID { WORD = 2, DIGITS, WIDE, LONG, EMPTY, OWN_PATH };

// The high bits of a question's id tell the driver what to do when it is called back for that question.
constexpr EFI_QUESTION_ID REFUSES_CHANGES = 0x0080;  // access-denied before a change
constexpr EFI_QUESTION_ID REQUEST_BITS = 0x0700;
constexpr EFI_QUESTION_ID POINTS_ELSEWHERE =
    0x0800;  // the value becomes another string of the driver, or the next number
// Two bits, so the field runs from 0 to 3 and cannot index past the four ANSWERS.
constexpr EFI_QUESTION_ID ANSWER_BITS = 0x3000;
constexpr EFI_QUESTION_ID CHANGES_DATA = 0x4000;
constexpr EFI_QUESTION_ID REPLACES_FORMS = 0x8000;
constexpr EFI_STATUS ANSWERS[] = {EFI_SUCCESS, EFI_UNSUPPORTED, EFI_NOT_READY, EFI_DEVICE_ERROR};

// Puts a request where Answer looks for it: REQUEST_BITS starts at bit 8, so the exit request, 3,
// becomes 0x0300, and question id 0x0307 asks the browser to exit.
constexpr EFI_QUESTION_ID Requesting(EFI_BROWSER_ACTION_REQUEST Request) {
  return Request << std::countr_zero(REQUEST_BITS);
}

constexpr UINT16 STORE_SIZE = 64;

struct Scene : BrowserTest {
  Scene() {
    const std::u16string Wide{WIDE_CHAR, u'w', u'w', NARROW_CHAR, u'\n', u'\r', u' ', u'n', WIDE_CHAR};
    std::u16string Long(90, u'x');
    for (int Count = 0; Count < 40; ++Count) {
      Long += u" several more words";
    }
    for (const std::u16string& Text : {std::u16string{u"Word"}, {u"0x12"}, Wide, Long, {}, Driver.PathText()}) {
      Driver.Text(Text);
    }
    Driver.Data.resize(STORE_SIZE);
    Driver.OnCallback = [this](const FormDriver::CALLBACK_CALL& Call) { return Answer(Call); };
    // Signalling one event of a group signals them all, so this event, which does nothing itself,
    // reaches whatever waits for RefreshOn(FORM_SET_GUID).
    gBS->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, EventNotifyNone, nullptr, &FORM_SET_GUID, &RefreshGroup);
  }

  void Show(const Code& FormSets, Bytes Keys) {
    // Kept in a member because Answer may hand the same forms to the driver again while they are
    // being shown.
    Shown = FormSets;
    Driver.Install(Shown);
    // The whole script is laid down before the browser starts. A pause signals the refresh group
    // and then lets a second go by, the interval of Refresh(1).
    for (const Fuzz::STROKE& Stroke : Fuzz::StrokesOf(Keys)) {
      if (Stroke.Letter == Fuzz::PAUSE_LETTER) {
        Console.Check([this] { gBS->SignalEvent(RefreshGroup); }).Pause(TIMER_SECOND);
      } else {
        Console.Press(Stroke.Key);
      }
    }
    Console.Run([&] { Browser->SendForm(Browser, &Driver.HiiHandle, 1, nullptr, 0, nullptr, nullptr); });
    // The browser writes only the strings that it adds.
    EXPECT_EQ(TextOf(HiiStringGet(Driver.HiiHandle, WORD)), u"Word");
  }

  // The effects add up: a change that is refused at the end may already have set a request,
  // altered data and replaced the forms.
  EFI_STATUS Answer(const FormDriver::CALLBACK_CALL& Call) {
    // Shifts the field down to bit 0: for id 0x0307, REQUEST_BITS gives 3 and each one-bit flag
    // gives 0.
    const auto Field = [&](EFI_QUESTION_ID Bits) { return (Call.QuestionId & Bits) >> std::countr_zero(Bits); };
    if (Call.Request != nullptr) {
      *Call.Request = Field(REQUEST_BITS);
    }
    if (UINT8 Data[STORE_SIZE];
        Field(CHANGES_DATA) && HiiBrowserDataRead(&FormDriver::STORE_GUID, FormDriver::STORE_NAME, STORE_SIZE, Data)) {
      std::ranges::for_each(Data, [](UINT8& Byte) { ++Byte; });
      HiiBrowserDataWrite(&FormDriver::STORE_GUID, FormDriver::STORE_NAME, STORE_SIZE, Data);
    }
    if (Field(POINTS_ELSEWHERE) && Call.Type == EFI_IFR_TYPE_STRING && Call.Value != nullptr) {
      Call.Value->string = WORD;
    } else if (Field(POINTS_ELSEWHERE) && Call.Type < EFI_IFR_TYPE_BOOLEAN && Call.Value != nullptr) {
      // The types below EFI_IFR_TYPE_BOOLEAN are the numbers of 8 to 64 bits. Only the lowest byte
      // goes up, without a carry: a 16-bit 0x01FF becomes 0x0100.
      ++Call.Value->u8;
    }
    // A driver that did this every time its form opens would never let it be shown.
    if (Field(REPLACES_FORMS) && ++Replacements < 4) {
      // The count goes up only for questions with the bit, and lets the first three such calls
      // through.
      Driver.Update(Shown);
    }
    if (Field(REFUSES_CHANGES) && Call.Action == EFI_BROWSER_ACTION_CHANGING) {
      return EFI_ACCESS_DENIED;
    }
    return ANSWERS[Field(ANSWER_BITS)];
  }

  Code Shown;
  // Not reset here: each input starts from 0 because its changes to memory are undone, or because
  // it runs in a process of its own.
  UINTN Replacements = 0;
  EFI_EVENT RefreshGroup = nullptr;
};

Scene* mScene;

Code Stores() {
  return {DefaultStores(), VarStore(FormDriver::STORE_GUID, BUFFER, STORE_SIZE, "Data"), FormDriver::NamedStore(NAMED),
          VariableStore(FORM_SET_GUID, VARIABLES, VARIABLE_BS_RT),
          VariableStore(FORM_SET_GUID, ONE_VARIABLE, VARIABLE_BS_RT, 16, "All")};
}

QUESTION Asked(EFI_QUESTION_ID Id, EFI_VARSTORE_ID Store = 0, UINT16 Info = 0, UINT8 Flags = 0) {
  return {WORD, LONG, Id, Store, Info, Flags};
}

// Gives opcodes the surroundings that the seeds refer to: they become form 1, beside the four
// stores and a form 2 whose question 20 lies in the buffer store's last byte, at offset 63.
Code InPreparedFormSet(const Code& Body) {
  return SetupFormSet({Stores(), Form(1, WORD, Body), Form(2, WIDE, {CheckBox(Asked(20, BUFFER, STORE_SIZE - 1))})});
}

// Cuts the forms at each opcode's length, then clears that length but not the scope bit, so that
// it still fits after the fuzzer stretches the piece. A second byte of 0x8E, on 14 bytes that open
// a scope, is stored as 0x80. Forms has to consist of whole opcodes, as the loop advances by their
// lengths.
Blob InputFor(std::string_view Keys, const Code& Forms) {
  std::vector<Blob> Pieces{{Keys.begin(), Keys.end()}};
  for (Bytes Rest = Forms; !Rest.empty(); Rest = Rest.subspan(Pieces.back().size())) {
    Pieces.push_back(Fuzz::Concatenated({Rest.first(Rest[1] & EFI_IFR_OP_HEADER::MAX_LENGTH)}));
    Pieces.back()[1] &= EFI_IFR_OP_HEADER::SCOPE_BIT;
  }
  return Fuzz::Joined(Pieces);
}

// Statements each a level deeper in conditions, which a question's value turns on and off.
Code DeepNesting(UINTN Depth) {
  Code Nest = CheckBox(Asked(1, BUFFER, 0));
  for (UINTN Level = 0; Level < Depth; ++Level) {
    const Code Inner{Text(Level % 2 == 0 ? WORD : WIDE), Nest};
    // Every third level hangs on question 1, which lies innermost, so ticking that box hides the
    // box itself. The conditions of the other levels never hold. At a depth of 200, 67 levels
    // suppress and 133 gray out.
    Nest = Level % 3 == 0 ? SuppressIf(EqIdVal(1, 1), Inner) : GrayOutIf(EFI_IFR_FALSE_OP, Inner);
  }
  return {CheckBox(Asked(2, BUFFER, 1)), Nest};
}

// clang-format off
std::vector<Blob> QuestionSeeds() {
  constexpr UINT8 CALLS = EFI_IFR_FLAG_CALLBACK;
  const Code Options{Option(WORD, U8, 1, EFI_IFR_OPTION_DEFAULT), Option(WIDE, U8, 2),
                     SuppressIf(EFI_IFR_FALSE_OP, Option(LONG, U8, 3))};
  // The last seed begins with a form set, which Run shows as it is, so it has to declare Stores()
  // itself. The others rely on what InPreparedFormSet puts around them.
  return {
      InputFor(" vE99BEv+-SyDy", {CheckBox(Asked(1, BUFFER, 0, CALLS), 1), Numeric(Asked(2, NAMED, WORD), U16, {1, 500, 2}),
                                  Numeric(Asked(3, VARIABLES, WORD), U32 | EFI_IFR_DISPLAY_UINT_HEX, {0, 99, 1}, Default(U32, 5))}),
      InputFor("Ev^vEvE-+vEDySy", {OneOf(Asked(1, ONE_VARIABLE, 0), U8, Options), OrderedList(Asked(2, BUFFER, 4), 3, 0, Options)}),
      InputFor("EffWB<EvEf9Ef9ESy", {String(Asked(1, NAMED, WORD, CALLS), 1, 8), Password(Asked(2, BUFFER, 8), 1, 6)}),
      InputFor("Ef9EvEfEDSy", {String(Asked(POINTS_ELSEWHERE | 1, BUFFER, 8, CALLS), 0, 8), CheckBox(Asked(2, BUFFER, 0)),
                               String(Asked(POINTS_ELSEWHERE | 3, NAMED, WORD, CALLS), 0, 4, 0, Default(EFI_IFR_TYPE_STRING, LONG))}),
      InputFor(" vvvvNNP ^^^^", DeepNesting(200)),
      InputFor("+>E9Ev->+.DyXy", {Date(Asked(1, BUFFER, 0)), Time(Asked(2), QF_TIME_STORAGE_TIME, Refresh(1))}),
      InputFor("EXvE XyvEvE", {Goto(Asked(1), 2), GotoQuestion(Asked(2), {20, 2, FORM_SET_GUID, OWN_PATH}),
                               ResetButton(WORD, 0, 0), Action(Asked(Requesting(EFI_BROWSER_ACTION_REQUEST_SUBMIT), 0, 0, CALLS), WORD)}),
      InputFor(" vE9EvEXS", {CheckBox(Asked(REPLACES_FORMS, BUFFER, 0, CALLS)), Numeric(Asked(CHANGES_DATA, ONE_VARIABLE, 0, CALLS), U8, {0, 9, 0}),
                             Goto(Asked(REPLACES_FORMS | CHANGES_DATA, 0, 0, CALLS), 2)}),
      InputFor("E9Ev vEfEvEvEv+..SvEv ", {
          Numeric(Asked(REFUSES_CHANGES | 1, BUFFER, 0, CALLS), U8, {0, 9, 1}),
          CheckBox(Asked(REFUSES_CHANGES | 2, BUFFER, 1, CALLS | EFI_IFR_FLAG_RESET_REQUIRED)),
          String(Asked(REFUSES_CHANGES | 3, NAMED, WORD, CALLS), 0, 4), OneOf(Asked(POINTS_ELSEWHERE | 4, BUFFER, 2, CALLS), U8, Options),
          Numeric(Asked(POINTS_ELSEWHERE | 5, BUFFER, 3, CALLS), U8, {0, 9, 1}, {Refresh(1), RefreshOn(FORM_SET_GUID)}),
          Goto(Asked(REFUSES_CHANGES | 6, 0, 0, CALLS), 2), CheckBox(Asked(Requesting(EFI_BROWSER_ACTION_REQUEST_EXIT) | 7, BUFFER, 4, CALLS))}),
      InputFor("vvNP^NN", {Subtitle(WIDE, Text(LONG, WIDE, LONG)), GrayOutIf(EFI_IFR_TRUE_OP, Text(WORD)), CheckBox({LONG, LONG, 1}),
                           DisableIf(EqIdVal(20, 1), Text(EMPTY)), EFI_IFR_MODAL_TAG_OP}),
      InputFor("+.E+ESyE", Numeric(Asked(1, BUFFER, 0, EFI_IFR_FLAG_RESET_REQUIRED), U8, {0, 9, 1}, {
          InconsistentIf(LONG, EqIdValList(1, {2, 3})), NoSubmitIf(WIDE, EqIdId(1, 20)), ComputedDefault(EFI_IFR_ONE_OP),
          Read(Get(BUFFER, 1, U8)), Write({EFI_IFR_THIS_OP, Set(NAMED, WORD, U8)}), EFI_IFR_LOCKED_OP, RefreshOn(FORM_SET_GUID)})),
      InputFor("E Sy", FormSet(FORM_SET_GUID, WORD, WORD, {EFI_HII_PLATFORM_SETUP_FORMSET_GUID}, {
          Class(1), SubClass(IFR_SUBCLASS_FRONT_PAGE), Stores(), Form(1, WORD, {Banner(WORD, 1, 0), Goto(Asked(1), 2), Labels(1)}),
          SuppressIf(EFI_IFR_FALSE_OP, FormMap(2, {{WORD, EFI_HII_STANDARD_FORM_GUID}}, CheckBox(Asked(2, BUFFER, 0), 0, Image(1))))})),
  };
}

// Each is in postfix order. In the second, if question 2 is empty, "Word" becomes "WORD", is cut
// to the two characters from index 1, "OR", and ends as the length 2.
std::vector<Code> Expressions() {
  return {
      {QuestionRef(1), Uint16(3), EFI_IFR_ADD_OP, EFI_IFR_DUP_OP, EFI_IFR_DIVIDE_OP, Uint64(9), EFI_IFR_SHIFT_LEFT_OP, EFI_IFR_BITWISE_NOT_OP},
      {StringRef(WORD), QuestionRef(2), EFI_IFR_CATENATE_OP, EFI_IFR_TO_UPPER_OP, Uint8(1), Uint32(2), EFI_IFR_MID_OP, EFI_IFR_LENGTH_OP},
      {StringRef(LONG), StringRef(WORD), EFI_IFR_ZERO_OP, Find(), ToString(), EFI_IFR_TO_UINT_OP, EFI_IFR_TO_BOOLEAN_OP},
      {StringRef(LONG), StringRef(DIGITS), Uint8(1), EFI_IFR_TOKEN_OP, StringRef(WORD), Uint8(0), Span()},
      {Uint8(WORD), EFI_IFR_STRING_REF2_OP, StringRef(WIDE), EFI_IFR_MATCH_OP, QuestionRef(3), QuestionRef(3), EFI_IFR_CONDITIONAL_OP},
      {QuestionRef(1), Map({Uint8(0), RuleRef(1), Uint8(1), {Uint8(1), EFI_IFR_QUESTION_REF2_OP}}), Uint8(1), EFI_IFR_LESS_THAN_OP},
      {Uint8(1), QuestionRef3(OWN_PATH, FORM_SET_GUID), Set(VARIABLES, WORD, U8), Security(FORM_SET_GUID), EFI_IFR_OR_OP},
      {Get(NAMED, WORD, U16), Get(VARIABLES, WORD, U8), EFI_IFR_EQUAL_OP},
      {Get(0, 2, EFI_IFR_TYPE_DATE), Set(0, 0, EFI_IFR_TYPE_TIME), EFI_IFR_NOT_OP},
  };
}

// Question 4 has no storage and takes its value from the expression. Rule 1 and questions 1 to 3
// are the operands that Expressions refers to, so their ids have to agree.
Code Evaluating(const Code& Postfix) {
  return {Rule(1, EFI_IFR_ONE_OP), CheckBox(Asked(1, BUFFER, 0)), String(Asked(2, BUFFER, 2), 0, 4),
          OrderedList(Asked(3, BUFFER, 16), 2, 0, {}), Numeric(Asked(4), U8, {0, 9, 1}, Value(Postfix))};
}
// clang-format on

}  // namespace

void Fuzz::Prepare() {
  mScene = &Start<Scene>();
}

std::vector<Blob> Fuzz::Seeds() {
  std::vector<Blob> Inputs = QuestionSeeds();
  for (const Code& Postfix : Expressions()) {
    Inputs.push_back(InputFor(" ", Evaluating(Postfix)));
  }
  return Inputs;
}

void Fuzz::Run(Bytes Input) {
  std::vector<Blob> All = Pieces(Input);
  Code Forms;
  for (Blob& OpCode : std::span{All}.subspan(1)) {
    // A piece of one byte has no length to fill in and goes through as it is. A length other than
    // zero stays too, even where it disagrees with the piece, so wrong lengths are tried as well.
    if (OpCode.size() >= sizeof(EFI_IFR_OP_HEADER) && (OpCode[1] & EFI_IFR_OP_HEADER::MAX_LENGTH) == 0) {
      // Keeps the scope bit: 0x80 on a piece of 14 bytes becomes 0x8E. Only seven bits fit, so a
      // piece of 130 bytes gets the length 2.
      OpCode[1] |= OpCode.size() & EFI_IFR_OP_HEADER::MAX_LENGTH;
    }
    Forms.Extend([&](BlobWriter& Writer) { Writer.PutBytes(OpCode); });
  }
  // The size is checked first, as an input of keys alone has no opcode to look at; its form 1 is
  // empty.
  const bool IsWhole = Forms.size() != 0 && *Forms.begin() == EFI_IFR_FORM_SET_OP;
  mScene->Show(IsWhole ? Forms : InPreparedFormSet(Forms), All.front());
}
