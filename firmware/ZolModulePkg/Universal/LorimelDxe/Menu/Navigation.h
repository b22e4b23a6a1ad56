// Going from one form to another: forward through a link, and back through the history of the forms entered.
#pragma once

#include "LorimelDxe/Browser/Selection.h"

#include <Protocol/DevicePath.h>

namespace Lorimel {

// The history is a tree with one entry for each form ever shown, below the form from which it was first entered. It
// lasts as long as the driver, so that a form opens on the question last used on it.
struct MENU_HISTORY_ENTRY {
  static constexpr UINTN SIGNATURE = Signature32("uiml");
  UINTN Signature = SIGNATURE;
  LIST_NODE ListLinks{};

  EFI_HII_HANDLE HiiHandle = nullptr;
  EFI_GUID FormSetGuid{};
  EFI_FORM_ID FormId = 0;
  EFI_QUESTION_ID LastQuestionId = 0;
  UINTN LastDateTimePart = 0;
  MENU_HISTORY_ENTRY* Parent = nullptr;
  RecordList<MENU_HISTORY_ENTRY> Children;
};

// Without a parent the entry is a root. Null when the pool is exhausted.
MENU_HISTORY_ENTRY* MenuHistoryAdd(MENU_HISTORY_ENTRY* Parent, EFI_HII_HANDLE HiiHandle, const EFI_GUID& FormSetGuid,
                                   EFI_FORM_ID FormId);
MENU_HISTORY_ENTRY* MenuHistoryFindBelow(MENU_HISTORY_ENTRY& Parent, const EFI_GUID& FormSetGuid, EFI_FORM_ID FormId);
MENU_HISTORY_ENTRY* MenuHistoryFind(const EFI_GUID& FormSetGuid, EFI_FORM_ID FormId);

// The entry of the selection's target form, which is added below Parent if there is none yet.
MENU_HISTORY_ENTRY* MenuHistoryEnter(const BROWSER_SELECTION& Selection, MENU_HISTORY_ENTRY* Parent);

// The next two set the selection's target and next action. Where the user stays on the form they leave the action as
// it is, and answer true if the menu has to be drawn again.

// Does not check that the target form exists. A form set that cannot be found ends the browsing.
bool FollowLink(const STATEMENT_RECORD& Link, BROWSER_SELECTION& Selection);

// Returns to the form from which this one was entered, or else leaves the form set, though never the front page. The
// user decides on changes that would go out of reach, and stays after cancelling that or when saving fails.
bool LeaveCurrentForm(BROWSER_SELECTION& Selection);

// The package list of the driver that has exactly this path, and the first that holds this form set; else null. They
// fail only when the pool has run out.
EFI_STATUS HiiHandleFromDevicePath(const EFI_DEVICE_PATH_PROTOCOL& DevicePath, EFI_HII_HANDLE& HiiHandle);
EFI_STATUS HiiHandleFromFormSetGuid(const EFI_GUID& FormSetGuid, EFI_HII_HANDLE& HiiHandle);

}  // namespace Lorimel
