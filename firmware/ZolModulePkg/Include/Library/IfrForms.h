// A notation for whole form sets. What stands in a scope is the last argument, in braces.
//
//   constexpr Ifr::Code ExampleForms() {
//     using namespace Ifr;
//     return FormSet(EXAMPLE_GUID, STR_TITLE, STR_HELP, {
//         VarStore(EXAMPLE_GUID, STORE_ID, sizeof(EXAMPLE_DATA), "Example"),
//         Form(FORM_MAIN, STR_TITLE, {
//             CheckBox({.Prompt = STR_FAST, .QuestionId = QUESTION_FAST, .VarStoreId = STORE_ID}),
//             GrayOutIf({EqIdVal(QUESTION_FAST, 1), EFI_IFR_NOT_OP}, {Subtitle(STR_SPEED)}),
//             Labels(LABEL_DEVICES),
//         }),
//     });
//   }
//   constinit const HII_PACKAGE_BLOB gExampleForms = FormsPackageOf<ExampleForms>;
//
// An opcode without fields is written as its name (EFI_IFR_LOCKED_OP, EFI_IFR_ADD_OP), and a rare form of one as
// `Op(EFI_IFR_REF4{...})`.
#pragma once

#include <Guid/IfrExtension.h>
#include <Library/IfrCode.h>

namespace Ifr {

using QUESTION = EFI_IFR_QUESTION_HEADER;

// Form sets and forms

constexpr Code FormSet(const EFI_GUID& Guid, EFI_STRING_ID Title, EFI_STRING_ID Help,
                       std::initializer_list<EFI_GUID> Classes, const Code& Body) {
  Code Tail = Number(Classes.size(), sizeof(UINT8));
  for (const EFI_GUID& Class : Classes) {
    Tail.Put(Class);
  }
  return Scope(Op(EFI_IFR_FORM_SET{{}, Guid, Title, Help}, Tail), Body);
}

// A form set that is a class of its own.
constexpr Code FormSet(const EFI_GUID& Guid, EFI_STRING_ID Title, EFI_STRING_ID Help, const Code& Body) {
  return FormSet(Guid, Title, Help, {Guid}, Body);
}

constexpr Code Form(EFI_FORM_ID Id, EFI_STRING_ID Title, const Code& Body = {}) {
  return Scope(Op(EFI_IFR_FORM{{}, Id, Title}), Body);
}

constexpr Code FormMap(EFI_FORM_ID Id, std::initializer_list<EFI_IFR_FORM_MAP_METHOD> Methods, const Code& Body = {}) {
  Code Tail;
  for (const EFI_IFR_FORM_MAP_METHOD& Method : Methods) {
    Tail.Put(Method);
  }
  return Scope(Op(EFI_IFR_FORM_MAP{{}, Id}, Tail), Body);
}

// Extensions

template <typename Layout, typename... Fields>
constexpr Code Extension(Fields... Values) {
  return Field(Layout{IFR_EXT_HEADER::Of<Layout>(), Values...});
}

constexpr Code Class(UINT16 Value) {
  return Extension<IFR_EXT_CLASS>(Value);
}
constexpr Code SubClass(UINT16 Value) {
  return Extension<IFR_EXT_SUBCLASS>(Value);
}
constexpr Code Banner(EFI_STRING_ID Title, UINT16 Line, UINT8 Alignment) {
  return Extension<IFR_EXT_BANNER>(Title, Line, Alignment);
}
constexpr Code Label(UINT16 Value) {
  return Extension<IFR_EXT_LABEL>(Value);
}

// The place that HiiFormUpdate fills.
constexpr Code Labels(UINT16 Start, UINT16 End = IFR_LABEL_END) {
  return {Label(Start), Label(End)};
}

// Stores

constexpr Code VarStore(const EFI_GUID& Guid, EFI_VARSTORE_ID Id, UINT16 Size, const CHAR8* Name) {
  return Op(EFI_IFR_VARSTORE{{}, Guid, Id, Size}, Ascii(Name));
}

constexpr Code NameValueStore(const EFI_GUID& Guid, EFI_VARSTORE_ID Id) {
  return Op(EFI_IFR_VARSTORE_NAME_VALUE{{}, Id, Guid});
}

// Each question is a variable of its own.
constexpr Code VariableStore(const EFI_GUID& Guid, EFI_VARSTORE_ID Id, UINT32 Attributes) {
  return Op(EFI_IFR_VARSTORE_EFI{{}, Id, Guid, Attributes});
}

// One variable holds all the questions.
constexpr Code VariableStore(const EFI_GUID& Guid, EFI_VARSTORE_ID Id, UINT32 Attributes, UINT16 Size,
                             const CHAR8* Name) {
  return Op(EFI_IFR_VARSTORE_EFI{{}, Id, Guid, Attributes}, {Field(Size), Ascii(Name)});
}

constexpr Code DefaultStore(EFI_DEFAULT_ID Id, EFI_STRING_ID Name = 0) {
  return Op(EFI_IFR_DEFAULTSTORE{{}, Name, Id});
}

// The two that nearly every form set declares.
constexpr Code DefaultStores() {
  return {DefaultStore(EFI_HII_DEFAULT_CLASS_STANDARD), DefaultStore(EFI_HII_DEFAULT_CLASS_MANUFACTURING)};
}

// Statements

constexpr Code Subtitle(EFI_STRING_ID Prompt, const Code& Body = {}) {
  return Scope(Op(EFI_IFR_SUBTITLE{{}, {Prompt, 0}, 0}), Body);
}

constexpr Code Text(EFI_STRING_ID Prompt, EFI_STRING_ID Help = 0, EFI_STRING_ID TextTwo = 0, const Code& Body = {}) {
  return With(Op(EFI_IFR_TEXT{{}, {Prompt, Help}, TextTwo}), Body);
}

constexpr Code ResetButton(EFI_STRING_ID Prompt, EFI_STRING_ID Help, EFI_DEFAULT_ID DefaultId, const Code& Body = {}) {
  return With(Op(EFI_IFR_RESET_BUTTON{{}, {Prompt, Help}, DefaultId}), Body);
}

// Questions

// A question without a store has no offset either.
constexpr QUESTION Placed(QUESTION Question) {
  if (Question.VarStoreId == 0) {
    Question.VarStoreInfo = MAX_UINT16;
  }
  return Question;
}

struct BOUNDS {
  UINT64 Minimum;
  UINT64 Maximum;
  UINT64 Step;
};

constexpr Code BoundsOf(UINT8 Flags, const BOUNDS& Bounds) {
  const UINTN Width = IfrValueWidth(Flags & EFI_IFR_NUMERIC_SIZE);
  return {Number(Bounds.Minimum, Width), Number(Bounds.Maximum, Width), Number(Bounds.Step, Width)};
}

constexpr Code Action(const QUESTION& Question, EFI_STRING_ID Config = 0, const Code& Body = {}) {
  return Scope(Op(EFI_IFR_ACTION{{}, Placed(Question), Config}), Body);
}

constexpr Code Goto(const QUESTION& Question, EFI_FORM_ID Target, const Code& Body = {}) {
  return With(Op(EFI_IFR_REF{{}, Placed(Question), Target}), Body);
}

// A link to a question, which may stand in another form set or belong to another device.
constexpr Code GotoQuestion(const QUESTION& Question, const EFI_HII_REF& Target, const Code& Body = {}) {
  return With(
      Op(EFI_IFR_REF4{{}, Placed(Question), Target.FormId, Target.QuestionId, Target.FormSetGuid, Target.DevicePath}),
      Body);
}

constexpr Code CheckBox(const QUESTION& Question, UINT8 Flags = 0, const Code& Body = {}) {
  return With(Op(EFI_IFR_CHECKBOX{{}, Placed(Question), Flags}), Body);
}

constexpr Code Numeric(const QUESTION& Question, UINT8 Flags, const BOUNDS& Bounds, const Code& Body = {}) {
  return With(Op(EFI_IFR_NUMERIC{{}, Placed(Question), Flags}, BoundsOf(Flags, Bounds)), Body);
}

constexpr Code OneOf(const QUESTION& Question, UINT8 Flags, const Code& Body) {
  return Scope(Op(EFI_IFR_ONE_OF{{}, Placed(Question), Flags}, BoundsOf(Flags, {})), Body);
}

constexpr Code OrderedList(const QUESTION& Question, UINT8 MaxContainers, UINT8 Flags, const Code& Body) {
  return Scope(Op(EFI_IFR_ORDERED_LIST{{}, Placed(Question), MaxContainers, Flags}), Body);
}

constexpr Code String(const QUESTION& Question, UINT8 MinSize, UINT8 MaxSize, UINT8 Flags = 0, const Code& Body = {}) {
  return With(Op(EFI_IFR_STRING{{}, Placed(Question), MinSize, MaxSize, Flags}), Body);
}

constexpr Code Password(const QUESTION& Question, UINT16 MinSize, UINT16 MaxSize, const Code& Body = {}) {
  return With(Op(EFI_IFR_PASSWORD{{}, Placed(Question), MinSize, MaxSize}), Body);
}

constexpr Code Date(const QUESTION& Question, UINT8 Flags = 0, const Code& Body = {}) {
  return With(Op(EFI_IFR_DATE{{}, Placed(Question), Flags}), Body);
}

constexpr Code Time(const QUESTION& Question, UINT8 Flags = 0, const Code& Body = {}) {
  return With(Op(EFI_IFR_TIME{{}, Placed(Question), Flags}), Body);
}

// Expressions, in postfix order

// One opcode is an expression by itself; several are held together by a scope at the first.
constexpr Code Expression(const Code& Postfix) {
  return Postfix.size() == 0 || Postfix.size() == Postfix.Header().Length() ? Postfix : Scope(Postfix);
}

constexpr Code Uint8(UINT8 Value) {
  return Op(EFI_IFR_UINT8{{}, Value});
}
constexpr Code Uint16(UINT16 Value) {
  return Op(EFI_IFR_UINT16{{}, Value});
}
constexpr Code Uint32(UINT32 Value) {
  return Op(EFI_IFR_UINT32{{}, Value});
}
constexpr Code Uint64(UINT64 Value) {
  return Op(EFI_IFR_UINT64{{}, Value});
}
constexpr Code StringRef(EFI_STRING_ID Id) {
  return Op(EFI_IFR_STRING_REF1{{}, Id});
}
constexpr Code QuestionRef(EFI_QUESTION_ID Id) {
  return Op(EFI_IFR_QUESTION_REF1{{}, Id});
}
constexpr Code QuestionRef3(EFI_STRING_ID DevicePath, const EFI_GUID& FormSetGuid) {
  return Op(EFI_IFR_QUESTION_REF3_3{{}, DevicePath, FormSetGuid});
}
constexpr Code RuleRef(UINT8 Id) {
  return Op(EFI_IFR_RULE_REF{{}, Id});
}
constexpr Code EqIdVal(EFI_QUESTION_ID Id, UINT16 Value) {
  return Op(EFI_IFR_EQ_ID_VAL{{}, Id, Value});
}
constexpr Code EqIdId(EFI_QUESTION_ID First, EFI_QUESTION_ID Second) {
  return Op(EFI_IFR_EQ_ID_ID{{}, First, Second});
}

constexpr Code EqIdValList(EFI_QUESTION_ID Id, std::initializer_list<UINT16> Values) {
  Code Tail;
  for (const UINT16 Value : Values) {
    Tail.Put(Value);
  }
  return Op(EFI_IFR_EQ_ID_VAL_LIST{{}, Id, static_cast<UINT16>(Values.size())}, Tail);
}

constexpr Code Get(EFI_VARSTORE_ID Store, UINT16 Info, UINT8 Type) {
  return Op(EFI_IFR_GET{{}, Store, Info, Type});
}
constexpr Code Set(EFI_VARSTORE_ID Store, UINT16 Info, UINT8 Type) {
  return Op(EFI_IFR_SET{{}, Store, Info, Type});
}
constexpr Code Security(const EFI_GUID& Permissions) {
  return Op(EFI_IFR_SECURITY{{}, Permissions});
}
constexpr Code ToString(UINT8 Format = EFI_IFR_STRING_UNSIGNED_DEC) {
  return Op(EFI_IFR_TO_STRING{{}, Format});
}
constexpr Code Find(UINT8 Format = EFI_IFR_FF_CASE_SENSITIVE) {
  return Op(EFI_IFR_FIND{{}, Format});
}
constexpr Code Span(UINT8 Flags = EFI_IFR_FLAGS_FIRST_MATCHING) {
  return Op(EFI_IFR_SPAN{{}, Flags});
}

// Each match is followed by its result: `{QuestionRef(Id), Map({Uint8(1), Uint8(10), Uint8(2), Uint8(20)})}`.
constexpr Code Map(std::initializer_list<Code> MatchesAndResults) {
  Code Body;
  for (const Code& Part : MatchesAndResults) {
    Body += Expression(Part);
  }
  return Scope(EFI_IFR_MAP_OP, Body);
}

// What an expression governs

constexpr Code SuppressIf(const Code& Condition, const Code& Body) {
  return Scope(EFI_IFR_SUPPRESS_IF_OP, {Expression(Condition), Body});
}
constexpr Code GrayOutIf(const Code& Condition, const Code& Body) {
  return Scope(EFI_IFR_GRAY_OUT_IF_OP, {Expression(Condition), Body});
}
constexpr Code DisableIf(const Code& Condition, const Code& Body) {
  return Scope(EFI_IFR_DISABLE_IF_OP, {Expression(Condition), Body});
}
constexpr Code InconsistentIf(EFI_STRING_ID Error, const Code& Condition) {
  return Scope(Op(EFI_IFR_INCONSISTENT_IF{{}, Error}), Expression(Condition));
}
constexpr Code NoSubmitIf(EFI_STRING_ID Error, const Code& Condition) {
  return Scope(Op(EFI_IFR_NO_SUBMIT_IF{{}, Error}), Expression(Condition));
}
constexpr Code Rule(UINT8 Id, const Code& Postfix) {
  return Scope(Op(EFI_IFR_RULE{{}, Id}), Expression(Postfix));
}
constexpr Code Value(const Code& Postfix) {
  return Scope(EFI_IFR_VALUE_OP, Expression(Postfix));
}
constexpr Code Read(const Code& Postfix) {
  return Scope(EFI_IFR_READ_OP, Expression(Postfix));
}
constexpr Code Write(const Code& Postfix) {
  return Scope(EFI_IFR_WRITE_OP, Expression(Postfix));
}

// What stands in the scope of a question

constexpr Code Option(EFI_STRING_ID Name, UINT8 Type, UINT64 Value, UINT8 Flags = 0, const Code& Body = {}) {
  return With(Op(EFI_IFR_ONE_OF_OPTION{{}, Name, Flags, Type}, Number(Value, sizeof(EFI_IFR_TYPE_VALUE))), Body);
}

constexpr Code Default(UINT8 Type, UINT64 Value, EFI_DEFAULT_ID Id = EFI_HII_DEFAULT_CLASS_STANDARD) {
  return Op(EFI_IFR_DEFAULT{{}, Id, Type}, Number(Value, sizeof(EFI_IFR_TYPE_VALUE)));
}

constexpr Code ComputedDefault(const Code& Postfix, EFI_DEFAULT_ID Id = EFI_HII_DEFAULT_CLASS_STANDARD) {
  return Scope(Op(EFI_IFR_DEFAULT{{}, Id, EFI_IFR_TYPE_OTHER}), Value(Postfix));
}

constexpr Code Image(EFI_IMAGE_ID Id) {
  return Op(EFI_IFR_IMAGE{{}, Id});
}
constexpr Code Refresh(UINT8 Seconds) {
  return Op(EFI_IFR_REFRESH{{}, Seconds});
}
constexpr Code RefreshOn(const EFI_GUID& EventGroup) {
  return Op(EFI_IFR_REFRESH_ID{{}, EventGroup});
}

}  // namespace Ifr
