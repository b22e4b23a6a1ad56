// A display without a screen: it loads a form set's values, draws nothing, and reads only the answers to its questions.
#include "LorimelDxe/Display/BrowseLoop.h"
#include "LorimelDxe/Display/PopUp.h"
#include "LorimelDxe/FormSet/Retained.h"
#include "LorimelDxe/Values/Initial.h"
#include "LorimelDxe/Values/Question.h"

#include <Library/ServiceTables.h>
#include <Protocol/SimpleTextInput.h>

namespace Lorimel {
namespace {

CHAR16 NextCharacter() {
  EFI_INPUT_KEY Key{};
  UINTN Index = 0;
  gBS->WaitForEvent(1, &gST->ConIn->WaitForKey, &Index);
  gST->ConIn->ReadKeyStroke(gST->ConIn, &Key);
  return CharUpcase(Key.UnicodeChar);
}

}  // namespace

EFI_STATUS RunFormBrowserLoop(BROWSER_SELECTION& Selection) {
  FORMSET_RECORD& FormSet = *Selection.ShownFormSet;
  FormSetSettingsInit(FormSet);
  ShownFormSetRetain(FormSet);
  Selection.NextAction = SELECTION_ACTION_EXIT;
  Selection.ShownForm =
      Selection.TargetFormId == 0 ? FormSet.Forms.First() : FindFormById(FormSet, Selection.TargetFormId);
  return Selection.ShownForm != nullptr ? FormSetValuesLoad(&Selection, FormSet) : EFI_NOT_FOUND;
}

EFI_STATUS RunQuestionCallbacks(BROWSER_SELECTION& Selection, const STATEMENT_RECORD* Statement,
                                EFI_BROWSER_ACTION Action, bool /*SkipSaveOrDiscard*/) {
  STATEMENT_RECORD* Question = FindQuestionInForm(Selection.ShownForm, Statement->QuestionId);
  return Question != nullptr ? QuestionCallback(*Selection.ShownFormSet, *Question, Action) : EFI_SUCCESS;
}

void PopUpNotice(const CHAR16* /*Text*/) {
  while (NextCharacter() != CHAR_CARRIAGE_RETURN) {
  }
}

Answer PopUpAskYesNo(const CHAR16* /*Question*/, const CHAR16* /*Choices*/, bool /*MayCancel*/) {
  for (;;) {
    if (const CHAR16 Character = NextCharacter(); Character == u'Y' || Character == u'N') {
      return Character == u'Y' ? Answer::Yes : Answer::No;
    }
  }
}

}  // namespace Lorimel
