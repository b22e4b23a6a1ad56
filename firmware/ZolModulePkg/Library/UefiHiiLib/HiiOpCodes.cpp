// The opcode builders. Values and bounds always take their greatest room, and what they leave of it is zero.
#include <Library/BaseMemoryLib.h>
#include <Library/DebugLib.h>
#include <Library/HiiOpCodeLib.h>

namespace {

constexpr UINTN VALUE_ROOM = sizeof(EFI_IFR_TYPE_VALUE);
constexpr UINTN BOUNDS_ROOM = 3 * sizeof(UINT64);

constexpr UINT8 QUESTION_FLAGS = EFI_IFR_FLAG_READ_ONLY | EFI_IFR_FLAG_CALLBACK | EFI_IFR_FLAG_RESET_REQUIRED;

void CheckQuestionFlags(UINT8 QuestionFlags) {
  ASSERT((QuestionFlags & ~QUESTION_FLAGS) == 0, "(QuestionFlags & (~(0x01 | 0x04 | 0x10))) == 0");
}

void CheckChoice(const IFR_OPCODE_BUFFER* OptionsOpCodeHandle, UINT8 QuestionFlags) {
  ASSERT(OptionsOpCodeHandle != nullptr);
  ASSERT((QuestionFlags & ~(QUESTION_FLAGS | EFI_IFR_FLAG_OPTIONS_ONLY)) == 0,
         "(QuestionFlags & (~(0x01 | 0x04 | 0x10 | 0x80))) == 0");
}

template <typename Layout>
UINT8* Append(IFR_OPCODE_BUFFER* OpCodeHandle, Layout Template, UINTN Room = 0, UINT8 Scope = 0) {
  return HiiOpCodeAppendScoped(OpCodeHandle, &Template, Layout::Kind, sizeof(Layout), Room, Scope);
}

template <typename Layout>
UINT8* AppendWithValue(IFR_OPCODE_BUFFER* OpCodeHandle, Layout Template, UINT64 Value) {
  ASSERT(Template.Type < EFI_IFR_TYPE_OTHER, "Type < 0x08");
  UINT8* OpCode = Append(OpCodeHandle, Template, VALUE_ROOM);
  CopyMem(OpCode + sizeof(Layout), &Value, IfrValueWidth(Template.Type));
  return OpCode;
}

// Puts the options and defaults, if there are any, into a scope of the question that was just appended. That may move
// the buffer, so the result is the question's new place.
UINT8* Enclose(IFR_OPCODE_BUFFER* OpCodeHandle, UINT8* Question, const IFR_OPCODE_BUFFER* Options,
               const IFR_OPCODE_BUFFER* Defaults) {
  if (Options == nullptr && Defaults == nullptr) {
    return Question;
  }
  reinterpret_cast<EFI_IFR_OP_HEADER*>(Question)->LengthAndScope |= EFI_IFR_OP_HEADER::SCOPE_BIT;
  const UINTN Offset = Question - OpCodeHandle->Data;
  for (const IFR_OPCODE_BUFFER* Contents : {Options, Defaults}) {
    if (Contents != nullptr) {
      HiiOpCodeAppendBuffer(OpCodeHandle, Contents);
    }
  }
  HiiOpCodeEnd(OpCodeHandle);
  return OpCodeHandle->Data + Offset;
}

}  // namespace

UINT8* HiiOpCodeEnd(IFR_OPCODE_BUFFER* OpCodeHandle) {
  EFI_IFR_OP_HEADER End{};
  return HiiOpCodeAppend(OpCodeHandle, &End, EFI_IFR_END_OP, sizeof(End));
}

UINT8* HiiOpCodeOneOfOption(IFR_OPCODE_BUFFER* OpCodeHandle, EFI_STRING_ID StringId, UINT8 Flags, UINT8 Type,
                            UINT64 Value) {
  Flags &= EFI_IFR_OPTION_DEFAULT | EFI_IFR_OPTION_DEFAULT_MFG;
  return AppendWithValue(OpCodeHandle, EFI_IFR_ONE_OF_OPTION{{}, StringId, Flags, Type}, Value);
}

UINT8* HiiOpCodeDefault(IFR_OPCODE_BUFFER* OpCodeHandle, EFI_DEFAULT_ID DefaultId, UINT8 Type, UINT64 Value) {
  return AppendWithValue(OpCodeHandle, EFI_IFR_DEFAULT{{}, DefaultId, Type}, Value);
}

UINT8* HiiOpCodeGuid(IFR_OPCODE_BUFFER* OpCodeHandle, const EFI_GUID* Guid, const void* GuidOpCode, UINTN OpCodeSize) {
  constexpr UINTN HEAD_SIZE = sizeof(EFI_IFR_GUID);
  ASSERT(Guid != nullptr);
  ASSERT(OpCodeSize >= HEAD_SIZE, "OpCodeSize >= sizeof (OpCode)");
  UINT8* OpCode = Append(OpCodeHandle, EFI_IFR_GUID{{}, *Guid}, OpCodeSize - HEAD_SIZE);
  if (GuidOpCode != nullptr) {
    CopyMem(OpCode + HEAD_SIZE, static_cast<const UINT8*>(GuidOpCode) + HEAD_SIZE, OpCodeSize - HEAD_SIZE);
  }
  return OpCode;
}

IFR_EXT_LABEL* HiiOpCodeLabel(IFR_OPCODE_BUFFER* OpCodeHandle, UINT16 Number) {
  const IFR_EXT_LABEL Label{IFR_EXT_HEADER::Of<IFR_EXT_LABEL>(), Number};
  return reinterpret_cast<IFR_EXT_LABEL*>(HiiOpCodeGuid(OpCodeHandle, &IFR_EXTENSION_GUID, &Label, sizeof(Label)));
}

UINT8* HiiOpCodeSubtitle(IFR_OPCODE_BUFFER* OpCodeHandle, EFI_STRING_ID Prompt, EFI_STRING_ID Help, UINT8 Flags,
                         UINT8 Scope) {
  ASSERT(Scope <= 1);
  ASSERT((Flags & ~EFI_IFR_FLAGS_HORIZONTAL) == 0, "(Flags & (~(0x01))) == 0");
  return Append(OpCodeHandle, EFI_IFR_SUBTITLE{{}, {Prompt, Help}, Flags}, 0, Scope);
}

UINT8* HiiOpCodeAction(IFR_OPCODE_BUFFER* OpCodeHandle, EFI_QUESTION_ID QuestionId, EFI_STRING_ID Prompt,
                       EFI_STRING_ID Help, UINT8 QuestionFlags, EFI_STRING_ID QuestionConfig) {
  CheckQuestionFlags(QuestionFlags);
  return Append(OpCodeHandle, EFI_IFR_ACTION{{}, {Prompt, Help, QuestionId, 0, 0, QuestionFlags}, QuestionConfig});
}

UINT8* HiiOpCodeGoto(IFR_OPCODE_BUFFER* OpCodeHandle, EFI_FORM_ID FormId, EFI_STRING_ID Prompt, EFI_STRING_ID Help,
                     UINT8 QuestionFlags, EFI_QUESTION_ID QuestionId) {
  CheckQuestionFlags(QuestionFlags);
  return Append(OpCodeHandle, EFI_IFR_REF{{}, {Prompt, Help, QuestionId, 0, 0, QuestionFlags}, FormId});
}

UINT8* HiiOpCodeCheckBox(IFR_OPCODE_BUFFER* OpCodeHandle, EFI_QUESTION_ID QuestionId, EFI_VARSTORE_ID VarStoreId,
                         UINT16 VarOffset, EFI_STRING_ID Prompt, EFI_STRING_ID Help, UINT8 QuestionFlags,
                         UINT8 CheckBoxFlags, const IFR_OPCODE_BUFFER* DefaultsOpCodeHandle) {
  CheckQuestionFlags(QuestionFlags);
  const EFI_IFR_CHECKBOX CheckBox{{}, {Prompt, Help, QuestionId, VarStoreId, VarOffset, QuestionFlags}, CheckBoxFlags};
  return Enclose(OpCodeHandle, Append(OpCodeHandle, CheckBox), nullptr, DefaultsOpCodeHandle);
}

UINT8* HiiOpCodeNumeric(IFR_OPCODE_BUFFER* OpCodeHandle, EFI_QUESTION_ID QuestionId, EFI_VARSTORE_ID VarStoreId,
                        UINT16 VarOffset, EFI_STRING_ID Prompt, EFI_STRING_ID Help, UINT8 QuestionFlags,
                        UINT8 NumericFlags, UINT64 Minimum, UINT64 Maximum, UINT64 Step,
                        const IFR_OPCODE_BUFFER* DefaultsOpCodeHandle) {
  CheckQuestionFlags(QuestionFlags);
  const EFI_IFR_NUMERIC Numeric{{}, {Prompt, Help, QuestionId, VarStoreId, VarOffset, QuestionFlags}, NumericFlags};
  UINT8* OpCode = Append(OpCodeHandle, Numeric, BOUNDS_ROOM);
  const UINTN Width = IfrValueWidth(NumericFlags & EFI_IFR_NUMERIC_SIZE);
  UINT8* Field = OpCode + sizeof(Numeric);
  for (const UINT64 Bound : {Minimum, Maximum, Step}) {
    CopyMem(Field, &Bound, Width);
    Field += Width;
  }
  return Enclose(OpCodeHandle, OpCode, nullptr, DefaultsOpCodeHandle);
}

UINT8* HiiOpCodeString(IFR_OPCODE_BUFFER* OpCodeHandle, EFI_QUESTION_ID QuestionId, EFI_VARSTORE_ID VarStoreId,
                       UINT16 VarOffset, EFI_STRING_ID Prompt, EFI_STRING_ID Help, UINT8 QuestionFlags,
                       UINT8 StringFlags, UINT8 MinSize, UINT8 MaxSize, const IFR_OPCODE_BUFFER* DefaultsOpCodeHandle) {
  CheckQuestionFlags(QuestionFlags);
  StringFlags &= EFI_IFR_STRING_MULTI_LINE;
  const EFI_IFR_STRING String{
      {}, {Prompt, Help, QuestionId, VarStoreId, VarOffset, QuestionFlags}, MinSize, MaxSize, StringFlags};
  return Enclose(OpCodeHandle, Append(OpCodeHandle, String), nullptr, DefaultsOpCodeHandle);
}

UINT8* HiiOpCodeOneOf(IFR_OPCODE_BUFFER* OpCodeHandle, EFI_QUESTION_ID QuestionId, EFI_VARSTORE_ID VarStoreId,
                      UINT16 VarOffset, EFI_STRING_ID Prompt, EFI_STRING_ID Help, UINT8 QuestionFlags, UINT8 OneOfFlags,
                      const IFR_OPCODE_BUFFER* OptionsOpCodeHandle, const IFR_OPCODE_BUFFER* DefaultsOpCodeHandle) {
  CheckChoice(OptionsOpCodeHandle, QuestionFlags);
  const EFI_IFR_ONE_OF OneOf{{}, {Prompt, Help, QuestionId, VarStoreId, VarOffset, QuestionFlags}, OneOfFlags};
  return Enclose(OpCodeHandle, Append(OpCodeHandle, OneOf, BOUNDS_ROOM), OptionsOpCodeHandle, DefaultsOpCodeHandle);
}

UINT8* HiiOpCodeOrderedList(IFR_OPCODE_BUFFER* OpCodeHandle, EFI_QUESTION_ID QuestionId, EFI_VARSTORE_ID VarStoreId,
                            UINT16 VarOffset, EFI_STRING_ID Prompt, EFI_STRING_ID Help, UINT8 QuestionFlags,
                            UINT8 OrderedListFlags, UINT8 /*DataType*/, UINT8 MaxContainers,
                            const IFR_OPCODE_BUFFER* OptionsOpCodeHandle,
                            const IFR_OPCODE_BUFFER* DefaultsOpCodeHandle) {
  CheckChoice(OptionsOpCodeHandle, QuestionFlags);
  const EFI_IFR_ORDERED_LIST List{
      {}, {Prompt, Help, QuestionId, VarStoreId, VarOffset, QuestionFlags}, MaxContainers, OrderedListFlags};
  return Enclose(OpCodeHandle, Append(OpCodeHandle, List), OptionsOpCodeHandle, DefaultsOpCodeHandle);
}
