// One change to the value of a question of the shown form, which either goes through or leaves no trace.
#pragma once

#include "LorimelDxe/Browser/Selection.h"
#include "LorimelDxe/Values/Storage.h"

namespace Lorimel {

// Make one, change the question's value, then commit. Without a successful commit the old value comes back. When the
// pool has no room for the old value, the edit is refused: a new text is not taken, committing gives out-of-resources,
// and a change to the value's bytes must wait until Refused says no.
class [[nodiscard]] QuestionEdit {
 public:
  QuestionEdit(const BROWSER_SELECTION& Selection, STATEMENT_RECORD& Question);
  QuestionEdit(const QuestionEdit&) = delete;
  QuestionEdit& operator=(const QuestionEdit&) = delete;
  ~QuestionEdit();

  [[nodiscard]] bool Refused() const { return !OldBytes; }

  // Gives a string or password its new text.
  void SetText(const CHAR16* Text) const;

  // Runs the question's inconsistent-if checks, then writes the value. What a change to the edit copy replaced is kept
  // for TakeReplacedValue.
  EFI_STATUS Commit(VALUE_SOURCE Target = VALUE_SOURCE_EDIT);

  // Writes the value unchecked. What goes into the edit copy is marked as pending.
  EFI_STATUS Write(VALUE_SOURCE Target = VALUE_SOURCE_EDIT);

 private:
  const BROWSER_SELECTION& Selection;
  STATEMENT_RECORD& Question;
  BROWSER_VALUE OldValue;
  PoolBuffer OldBytes;
  bool Written = false;
};

// What the user's last change to an edit copy replaced. The driver hears of the change only once it is in the edit
// copy, where the driver can read it, and a driver that refuses it gets the old value back.
struct REPLACED_VALUE {
  STATEMENT_RECORD* Question = nullptr;  // null when nothing was changed
  BROWSER_VALUE Value;
  PoolPtr<UINT8[]> Bytes;  // as many as the question's BufferValue holds
  bool FormWasPending = false;
  bool ResetWasNeeded = false;
  bool FormResetWasDue = false;  // when saved
};

// Hands over what the last commit replaced, and forgets it.
REPLACED_VALUE TakeReplacedValue();

// Puts the old value back in the question and in its edit copy, and the form's pending state and the reset flag as
// they were before the change.
void TakeBackChange(const BROWSER_SELECTION& Selection, REPLACED_VALUE& Replaced);

}  // namespace Lorimel
