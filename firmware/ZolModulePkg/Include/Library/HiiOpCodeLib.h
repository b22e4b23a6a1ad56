// Builds IFR opcodes at run time, and splices them into a registered form between two labels.
//
// Whatever appends returns the place of what it appended, which holds only until the buffer next grows.
#pragma once

#include <Guid/IfrExtension.h>
#include <Uefi/Ifr.h>

#include <memory>

// Buffers

struct IFR_OPCODE_BUFFER {
  UINT8* Data;
  UINTN Capacity;
  UINTN Used;
};

void HiiOpCodeBufferFree(IFR_OPCODE_BUFFER* OpCodeHandle);

struct OpCodeBufferDeleter {
  void operator()(IFR_OPCODE_BUFFER* OpCodeHandle) const { HiiOpCodeBufferFree(OpCodeHandle); }
};
using OpCodeBufferPtr = std::unique_ptr<IFR_OPCODE_BUFFER, OpCodeBufferDeleter>;

OpCodeBufferPtr HiiOpCodeBufferNew();

inline UINTN HiiOpCodeBufferUsed(const IFR_OPCODE_BUFFER* OpCodeHandle) {
  return OpCodeHandle->Used;
}
inline UINT8* HiiOpCodeBufferData(const IFR_OPCODE_BUFFER* OpCodeHandle) {
  return OpCodeHandle->Data;
}

// Reserves Size more bytes, which are zero.
UINT8* HiiOpCodeBufferGrow(IFR_OPCODE_BUFFER* OpCodeHandle, UINTN Size);

// Fills in the template's header and appends the template, with ExtensionSize bytes after it for the caller to fill.
UINT8* HiiOpCodeAppendScoped(IFR_OPCODE_BUFFER* OpCodeHandle, void* OpCodeTemplate, UINT8 OpCode, UINTN OpCodeSize,
                             UINTN ExtensionSize, UINT8 Scope);
UINT8* HiiOpCodeAppend(IFR_OPCODE_BUFFER* OpCodeHandle, void* OpCodeTemplate, UINT8 OpCode, UINTN OpCodeSize);
UINT8* HiiOpCodeAppendRaw(IFR_OPCODE_BUFFER* OpCodeHandle, const void* RawBuffer, UINTN Size);
UINT8* HiiOpCodeAppendBuffer(IFR_OPCODE_BUFFER* OpCodeHandle, const IFR_OPCODE_BUFFER* RawOpCodeHandle);

// Opcodes

UINT8* HiiOpCodeEnd(IFR_OPCODE_BUFFER* OpCodeHandle);
UINT8* HiiOpCodeOneOfOption(IFR_OPCODE_BUFFER* OpCodeHandle, EFI_STRING_ID StringId, UINT8 Flags, UINT8 Type,
                            UINT64 Value);
UINT8* HiiOpCodeDefault(IFR_OPCODE_BUFFER* OpCodeHandle, EFI_DEFAULT_ID DefaultId, UINT8 Type, UINT64 Value);

// The bytes after the GUID come from GuidOpCode, a whole opcode of OpCodeSize bytes, or are zero without one.
UINT8* HiiOpCodeGuid(IFR_OPCODE_BUFFER* OpCodeHandle, const EFI_GUID* Guid, const void* GuidOpCode, UINTN OpCodeSize);
IFR_EXT_LABEL* HiiOpCodeLabel(IFR_OPCODE_BUFFER* OpCodeHandle, UINT16 Number);

UINT8* HiiOpCodeSubtitle(IFR_OPCODE_BUFFER* OpCodeHandle, EFI_STRING_ID Prompt, EFI_STRING_ID Help, UINT8 Flags,
                         UINT8 Scope);
UINT8* HiiOpCodeAction(IFR_OPCODE_BUFFER* OpCodeHandle, EFI_QUESTION_ID QuestionId, EFI_STRING_ID Prompt,
                       EFI_STRING_ID Help, UINT8 QuestionFlags, EFI_STRING_ID QuestionConfig);
UINT8* HiiOpCodeGoto(IFR_OPCODE_BUFFER* OpCodeHandle, EFI_FORM_ID FormId, EFI_STRING_ID Prompt, EFI_STRING_ID Help,
                     UINT8 QuestionFlags, EFI_QUESTION_ID QuestionId);

// Questions with storage. Their options and defaults are copied into their scope; the defaults may be null.

UINT8* HiiOpCodeCheckBox(IFR_OPCODE_BUFFER* OpCodeHandle, EFI_QUESTION_ID QuestionId, EFI_VARSTORE_ID VarStoreId,
                         UINT16 VarOffset, EFI_STRING_ID Prompt, EFI_STRING_ID Help, UINT8 QuestionFlags,
                         UINT8 CheckBoxFlags, const IFR_OPCODE_BUFFER* DefaultsOpCodeHandle = nullptr);
UINT8* HiiOpCodeNumeric(IFR_OPCODE_BUFFER* OpCodeHandle, EFI_QUESTION_ID QuestionId, EFI_VARSTORE_ID VarStoreId,
                        UINT16 VarOffset, EFI_STRING_ID Prompt, EFI_STRING_ID Help, UINT8 QuestionFlags,
                        UINT8 NumericFlags, UINT64 Minimum, UINT64 Maximum, UINT64 Step,
                        const IFR_OPCODE_BUFFER* DefaultsOpCodeHandle = nullptr);
UINT8* HiiOpCodeString(IFR_OPCODE_BUFFER* OpCodeHandle, EFI_QUESTION_ID QuestionId, EFI_VARSTORE_ID VarStoreId,
                       UINT16 VarOffset, EFI_STRING_ID Prompt, EFI_STRING_ID Help, UINT8 QuestionFlags,
                       UINT8 StringFlags, UINT8 MinSize, UINT8 MaxSize,
                       const IFR_OPCODE_BUFFER* DefaultsOpCodeHandle = nullptr);
UINT8* HiiOpCodeOneOf(IFR_OPCODE_BUFFER* OpCodeHandle, EFI_QUESTION_ID QuestionId, EFI_VARSTORE_ID VarStoreId,
                      UINT16 VarOffset, EFI_STRING_ID Prompt, EFI_STRING_ID Help, UINT8 QuestionFlags, UINT8 OneOfFlags,
                      const IFR_OPCODE_BUFFER* OptionsOpCodeHandle,
                      const IFR_OPCODE_BUFFER* DefaultsOpCodeHandle = nullptr);
// DataType is not recorded: each option carries its own.
UINT8* HiiOpCodeOrderedList(IFR_OPCODE_BUFFER* OpCodeHandle, EFI_QUESTION_ID QuestionId, EFI_VARSTORE_ID VarStoreId,
                            UINT16 VarOffset, EFI_STRING_ID Prompt, EFI_STRING_ID Help, UINT8 QuestionFlags,
                            UINT8 OrderedListFlags, UINT8 DataType, UINT8 MaxContainers,
                            const IFR_OPCODE_BUFFER* OptionsOpCodeHandle,
                            const IFR_OPCODE_BUFFER* DefaultsOpCodeHandle = nullptr);

// Updating a form

// Each buffer begins with a label. The rest of the start buffer replaces what stands between the two labels in the
// form, or without an end buffer is inserted after the start label. Without a GUID, any form set will do.
EFI_STATUS HiiFormUpdate(EFI_HII_HANDLE HiiHandle, const EFI_GUID* FormSetGuid, EFI_FORM_ID FormId,
                         const IFR_OPCODE_BUFFER* StartOpCodeHandle, const IFR_OPCODE_BUFFER* EndOpCodeHandle);

// The new contents of the place between two labels. It stands for its start buffer, so the builders append to it:
//
//   FormSection Section{LABEL_DEVICES};
//   HiiOpCodeAction(Section, ...);
//   Section.Update(HiiHandle, &FORMSET_GUID, FORM_DEVICES);
class FormSection {
 public:
  explicit FormSection(UINT16 StartLabel, UINT16 EndLabel = IFR_LABEL_END);

  operator IFR_OPCODE_BUFFER*() const { return Start.get(); }
  EFI_STATUS Update(EFI_HII_HANDLE HiiHandle, const EFI_GUID* FormSetGuid, EFI_FORM_ID FormId) const {
    return HiiFormUpdate(HiiHandle, FormSetGuid, FormId, Start.get(), End.get());
  }

 private:
  OpCodeBufferPtr Start;
  OpCodeBufferPtr End;
};
