// Changing a password. One that wants callbacks is known to its driver alone; any other is kept in its storage.
#include "LorimelDxe/Browser/Texts.h"
#include "LorimelDxe/Display/PopUp.h"
#include "LorimelDxe/Edit/Dialogs.h"
#include "LorimelDxe/Edit/QuestionEdit.h"
#include "LorimelDxe/FormSet/Strings.h"
#include "LorimelDxe/Values/Submit.h"

namespace Lorimel {
namespace {

// A password as a string of the form set's package list, for no longer than the scope.
class PasswordString {
 public:
  PasswordString(const FORMSET_RECORD& FormSet, const CHAR16* Password)
      : HiiHandle{FormSet.PackageListHandle}, Id{Password != nullptr ? BrowserStringNew(Password, HiiHandle) : NONE} {}
  PasswordString(const PasswordString&) = delete;
  PasswordString& operator=(const PasswordString&) = delete;
  ~PasswordString() { BrowserStringDelete(Id, HiiHandle); }

  static constexpr EFI_STRING_ID NONE = 0;

  EFI_HII_HANDLE HiiHandle;
  const EFI_STRING_ID Id;
};

// Without a password, this tells the driver that the change is off.
EFI_STATUS PasswordCallbackSend(const BROWSER_SELECTION& Selection, const STATEMENT_RECORD& Question,
                                const CHAR16* Password) {
  const EFI_HII_CONFIG_ACCESS_PROTOCOL* Driver = Selection.ShownFormSet->DriverAccess;
  if (Driver == nullptr) {
    return EFI_UNSUPPORTED;
  }
  const PasswordString String{*Selection.ShownFormSet, Password};
  if (Password != nullptr && String.Id == PasswordString::NONE) {
    return EFI_OUT_OF_RESOURCES;
  }
  BROWSER_VALUE Value = StringValue(String.Id);
  EFI_BROWSER_ACTION_REQUEST Ignored = EFI_BROWSER_ACTION_REQUEST_NONE;
  return Driver->Callback(Driver, EFI_BROWSER_ACTION_CHANGING, Question.QuestionId, Question.HiiValue.Type,
                          &Value.Value, &Ignored);
}

void PasswordWrongShow() {
  PopUpNotice(gTextPasswordWrong);
}

EFI_STATUS ReadPassword(const MENU_OPTION_RECORD& Option, const CHAR16* Prompt, PoolString& Password) {
  Password = PoolStringNewOrNull(Option.Statement->RangeMax);
  if (Password == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  return StringDialogRead(Option, Prompt, Password.get());
}

// Leaves Password null when the two entries differ.
EFI_STATUS ReadNewPassword(const MENU_OPTION_RECORD& Option, PoolString& Password) {
  PoolString First;
  PoolString Second;
  RETURN_IF_ERROR(ReadPassword(Option, gTextEnterNewPassword, First));
  RETURN_IF_ERROR(ReadPassword(Option, gTextConfirmPassword, Second));
  if (StrCompare(First.get(), Second.get()) == 0) {
    Password = std::move(First);
  }
  return EFI_SUCCESS;
}

EFI_STATUS CheckAsValue(const BROWSER_SELECTION& Selection, STATEMENT_RECORD& Question, const CHAR16* Password) {
  const PasswordString String{*Selection.ShownFormSet, Password};
  const BROWSER_VALUE Own = std::exchange(Question.HiiValue, StringValue(String.Id));
  const ScopeExit Restore{[&] { Question.HiiValue = Own; }};
  return QuestionChecksRun(*Selection.ShownFormSet, *Selection.ShownForm, Question, CheckKind::Inconsistent);
}

EFI_STATUS SendNewPassword(const BROWSER_SELECTION& Selection, const MENU_OPTION_RECORD& Option) {
  STATEMENT_RECORD& Question = *Option.Statement;
  PoolString Password;
  EFI_STATUS Status = ReadNewPassword(Option, Password);
  if (Password) {
    Status = CheckAsValue(Selection, Question, Password.get());
  }
  if (Password && !EFI_ERROR(Status)) {
    return PasswordCallbackSend(Selection, Question, Password.get());
  }

  PasswordCallbackSend(Selection, Question, nullptr);
  if (!EFI_ERROR(Status)) {
    PopUpNotice(gTextPasswordMismatch);
  }
  return Status;
}

// The driver is first tried with an empty password. Success says that none is set, and two statuses end the matter.
EFI_STATUS EditDriverPassword(const BROWSER_SELECTION& Selection, const MENU_OPTION_RECORD& Option) {
  EFI_STATUS Status = PasswordCallbackSend(Selection, *Option.Statement, u"");
  if (Status == EFI_NOT_AVAILABLE_YET || Status == EFI_UNSUPPORTED) {
    return EFI_SUCCESS;
  }
  if (EFI_ERROR(Status)) {
    PoolString Old;
    RETURN_IF_ERROR(ReadPassword(Option, gTextEnterPassword, Old));
    Status = PasswordCallbackSend(Selection, *Option.Statement, Old.get());
  }
  if (Status == EFI_NOT_READY) {
    PasswordWrongShow();
    return Status;
  }
  return EFI_ERROR(Status) ? EFI_SUCCESS : SendNewPassword(Selection, Option);
}

// Success only means that the form is to be shown again.
EFI_STATUS EditStoredPassword(const BROWSER_SELECTION& Selection, const MENU_OPTION_RECORD& Option) {
  STATEMENT_RECORD& Question = *Option.Statement;
  if (Question.Text()[0] != u'\0') {
    PoolString Old;
    RETURN_IF_ERROR(ReadPassword(Option, gTextEnterPassword, Old));
    if (StrCompare(Old.get(), Question.Text()) != 0) {
      PasswordWrongShow();
      return EFI_SUCCESS;
    }
  }

  PoolString Password;
  RETURN_IF_ERROR(ReadNewPassword(Option, Password));
  if (!Password) {
    PopUpNotice(gTextPasswordMismatch);
    return EFI_SUCCESS;
  }
  QuestionEdit Edit{Selection, Question};
  Edit.SetText(Password.get());
  return Edit.Commit(VALUE_SOURCE_DRIVER);
}

}  // namespace

EFI_STATUS PasswordEdit(BROWSER_SELECTION& Selection, const MENU_OPTION_RECORD& Option) {
  return Option.Statement->WantsCallback() ? EditDriverPassword(Selection, Option)
                                           : EditStoredPassword(Selection, Option);
}

}  // namespace Lorimel
