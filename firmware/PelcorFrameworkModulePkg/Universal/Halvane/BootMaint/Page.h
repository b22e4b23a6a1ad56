// Filling in the form that the user is about to enter: the frame that all pages share, and questions on the store.
#pragma once

#include <Library/HiiLib.h>

#include "Halvane/BootMaint/State.h"
#include "Halvane/StringIds.h"

namespace Halvane {

// The options of a one-of question or an ordered list.
class Choices {
 public:
  explicit Choices(UINT8 Type);

  void Add(EFI_STRING_ID Text, UINT64 Value, bool IsDefault = false);

  const UINT8 Type;
  const OpCodeBufferPtr OpCodes = HiiOpCodeBufferNew();
};

// A page of links begins with the way back; one of settings ends with "Commit Changes and Exit".
enum class PageKind { Links, Settings };

// The questions of a page, which its form shows once the page is published. A Field is a member of the state's
// BmmFakeNvData, and what it holds when the callback returns is what the question shows.
class BmmPage {
 public:
  explicit BmmPage(BMM_STATE_RECORD& State, PageKind Kind = PageKind::Settings);
  BmmPage(const BmmPage&) = delete;
  BmmPage& operator=(const BmmPage&) = delete;

  // Ends the page with its actions and puts it into the form. A page of settings becomes the one that a submit from
  // the browser commits.
  void Publish();

  void Heading(EFI_STRING_ID Text);
  void Link(EFI_FORM_ID Target, EFI_QUESTION_ID Id, const MENU_LABEL& Label);
  void CheckBox(const BOOLEAN* Field, EFI_STRING_ID Prompt, EFI_STRING_ID Help);
  void Text(const CHAR16* Field, EFI_STRING_ID Prompt);
  void Number(const UINT16* Field, EFI_STRING_ID Prompt, EFI_STRING_ID Help);
  void OneOf(const void* Field, EFI_STRING_ID Prompt, EFI_STRING_ID Help, const Choices& Options, UINT8 Flags = 0);
  void OrderedList(const void* Field, EFI_STRING_ID Prompt, const Choices& Options);

 private:
  [[nodiscard]] UINT16 OffsetOf(const void* Field) const;
  [[nodiscard]] EFI_QUESTION_ID QuestionOf(const void* Field) const { return BMM_FIELD_QUESTIONS.At(OffsetOf(Field)); }

  BMM_STATE_RECORD& State;
  const bool BmmOfferCommit;
  FormSection Body;
};

// For a page that has nothing to show, not even the frame.
void BmmPageClear(BMM_STATE_RECORD& State);

// A new string of the pages' package list.
template <typename... Arguments>
EFI_STRING_ID FormattedString(const BMM_STATE_RECORD& State, const CHAR16* Format, Arguments... Values) {
  CHAR16 Text[100];
  UnicodeFormat(Text, sizeof(Text), Format, Values...);
  return State.Bmm.NewString(Text);
}

// How many of a menu's items its page lists.
template <typename Menu>
UINTN ItemsOnPage(const Menu& Items) {
  return std::min(Items.size(), BMM_PAGE_ITEMS);
}

}  // namespace Halvane
