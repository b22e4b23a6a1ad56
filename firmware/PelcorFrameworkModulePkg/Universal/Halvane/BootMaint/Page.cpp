// The frame of a page, and the opcodes of its questions.

#include "Halvane/BootMaint/Page.h"

#include <Library/DebugLib.h>

namespace Halvane {

Choices::Choices(UINT8 Type) : Type{Type} {
  ASSERT(OpCodes != nullptr);
}

void Choices::Add(EFI_STRING_ID Text, UINT64 Value, bool IsDefault) {
  HiiOpCodeOneOfOption(OpCodes.get(), Text, IsDefault ? EFI_IFR_OPTION_DEFAULT : 0, Type, Value);
}

BmmPage::BmmPage(BMM_STATE_RECORD& State, PageKind Kind)
    : State{State}, BmmOfferCommit{Kind == PageKind::Settings}, Body{State.BmmPageId} {
  if (!BmmOfferCommit) {
    HiiOpCodeGoto(Body, BMM_FORM_MAIN, STR_BACK_TO_MAIN_PAGE, STR_BACK_TO_MAIN_PAGE, 0, BMM_FORM_MAIN);
  }
}

void BmmPage::Publish() {
  if (BmmOfferCommit) {
    State.BmmUnsavedPageId = State.BmmPageId;
    Heading(STR_BLANK);
    HiiOpCodeAction(Body, BMM_QUESTION_COMMIT, STR_COMMIT_AND_EXIT, STR_BLANK, EFI_IFR_FLAG_CALLBACK, 0);
  }
  HiiOpCodeAction(Body, BMM_QUESTION_DISCARD, STR_DISCARD_AND_EXIT, STR_BLANK, EFI_IFR_FLAG_CALLBACK, 0);
  State.Bmm.Update(State.BmmPageId, Body);
}

void BmmPage::Heading(EFI_STRING_ID Text) {
  HiiOpCodeSubtitle(Body, Text, 0, 0, 0);
}

void BmmPage::Link(EFI_FORM_ID Target, EFI_QUESTION_ID Id, const MENU_LABEL& Label) {
  HiiOpCodeGoto(Body, Target, Label.DisplayStringId, STR_BLANK, EFI_IFR_FLAG_CALLBACK, Id);
}

void BmmPage::CheckBox(const BOOLEAN* Field, EFI_STRING_ID Prompt, EFI_STRING_ID Help) {
  HiiOpCodeCheckBox(Body, QuestionOf(Field), BMM_STORE_ID, OffsetOf(Field), Prompt, Help, 0,
                    *Field != 0 ? EFI_IFR_CHECKBOX_DEFAULT : 0);
}

void BmmPage::Text(const CHAR16* Field, EFI_STRING_ID Prompt) {
  HiiOpCodeString(Body, QuestionOf(Field), BMM_STORE_ID, OffsetOf(Field), Prompt, STR_BLANK, 0, 0, SHORTEST_DESCRIPTION,
                  LONGEST_DESCRIPTION);
}

void BmmPage::Number(const UINT16* Field, EFI_STRING_ID Prompt, EFI_STRING_ID Help) {
  const OpCodeBufferPtr Defaults = HiiOpCodeBufferNew();
  ASSERT(Defaults != nullptr);
  HiiOpCodeDefault(Defaults.get(), EFI_HII_DEFAULT_CLASS_STANDARD, EFI_IFR_TYPE_NUM_SIZE_16, *Field);
  HiiOpCodeNumeric(Body, QuestionOf(Field), BMM_STORE_ID, OffsetOf(Field), Prompt, Help, 0,
                   EFI_IFR_NUMERIC_SIZE_2 | EFI_IFR_DISPLAY_UINT_DEC, 0, MAX_UINT16, 0, Defaults.get());
}

// UEFI numbers the sizes of a question as it does the types of its options.
void BmmPage::OneOf(const void* Field, EFI_STRING_ID Prompt, EFI_STRING_ID Help, const Choices& Options, UINT8 Flags) {
  HiiOpCodeOneOf(Body, QuestionOf(Field), BMM_STORE_ID, OffsetOf(Field), Prompt, Help, Flags, Options.Type,
                 Options.OpCodes.get());
}

void BmmPage::OrderedList(const void* Field, EFI_STRING_ID Prompt, const Choices& Options) {
  HiiOpCodeOrderedList(Body, QuestionOf(Field), BMM_STORE_ID, OffsetOf(Field), Prompt, Prompt, 0, 0, Options.Type,
                       BMM_PAGE_ITEMS, Options.OpCodes.get());
}

UINT16 BmmPage::OffsetOf(const void* Field) const {
  const UINTN Offset = AddressOf(Field) - AddressOf(&State.BmmFakeNvData);
  ASSERT(Offset < sizeof(BMM_NV_MAP));
  return static_cast<UINT16>(Offset);
}

void BmmPageClear(BMM_STATE_RECORD& State) {
  State.Bmm.Update(State.BmmPageId, FormSection{State.BmmPageId});
}

}  // namespace Halvane
