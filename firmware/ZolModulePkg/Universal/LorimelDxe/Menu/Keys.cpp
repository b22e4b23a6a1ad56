// Reading a key, and finding the operation that it stands for.
#include "LorimelDxe/Display/Frame.h"
#include "LorimelDxe/FormSet/Load.h"
#include "LorimelDxe/Menu/Engine.h"
#include "LorimelDxe/Menu/Refresh.h"

namespace Lorimel {
namespace {

struct SCAN_OPERATION {
  UINT16 ScanCode;
  MENU_OPERATION Operation;
};

constexpr SCAN_OPERATION gScanOperations[] = {
    {SCAN_UP, OP_UP},     {SCAN_DOWN, OP_DOWN}, {SCAN_PAGE_UP, OP_PAGE_UP}, {SCAN_PAGE_DOWN, OP_PAGE_DOWN},
    {SCAN_ESC, OP_RESET}, {SCAN_LEFT, OP_LEFT}, {SCAN_RIGHT, OP_RIGHT},
};

struct OPERATION_STATE {
  MENU_OPERATION Operation;
  MENU_STATE State;
};

constexpr OPERATION_STATE gOperationStates[] = {
    {OP_NONE, MS_NO_OPERATION},   {OP_SELECT, MS_SELECT},   {OP_UP, MS_UP},       {OP_DOWN, MS_DOWN},
    {OP_LEFT, MS_LEFT},           {OP_RIGHT, MS_RIGHT},     {OP_RESET, MS_RESET}, {OP_PAGE_UP, MS_PAGE_UP},
    {OP_PAGE_DOWN, MS_PAGE_DOWN}, {OP_HOT_KEY, MS_HOT_KEY},
};

constexpr MENU_STATE KEY_IGNORED = MS_READ_KEY;

MENU_STATE Perform(MENU_ENGINE& Menu, MENU_OPERATION Operation) {
  Menu.Operation = Operation;
  return MS_SCREEN_OPERATION;
}

// The highlighted statement, if the user may act on it.
const STATEMENT_RECORD* ActiveStatement(const MENU_ENGINE& Menu) {
  const MENU_OPTION_RECORD* Option = Menu.Highlighted;
  return Option != nullptr && !Option->IsGrayed && !Option->IsReadOnly ? Option->Statement : nullptr;
}

MENU_STATE OnEnter(MENU_ENGINE& Menu) {
  if (ActiveStatement(Menu) == nullptr) {
    return KEY_IGNORED;
  }
  gPendingArrowKey = SCAN_NULL;
  return Perform(Menu, OP_SELECT);
}

MENU_STATE OnSpace(MENU_ENGINE& Menu) {
  const STATEMENT_RECORD* Statement = ActiveStatement(Menu);
  const bool Toggles = !IsFrontPage() && Statement != nullptr && Statement->Operand == EFI_IFR_CHECKBOX_OP;
  return Toggles ? Perform(Menu, OP_SELECT) : KEY_IGNORED;
}

MENU_STATE OnAdjust(MENU_ENGINE& Menu, UINT16 ScanCode) {
  const STATEMENT_RECORD* Statement = ActiveStatement(Menu);
  if (Statement == nullptr || !Statement->IsAdjustable()) {
    return KEY_IGNORED;
  }
  AdjustValue(Menu, ScanCode);
  return Perform(Menu, OP_NONE);
}

MENU_STATE OnHelpPage(MENU_ENGINE& Menu, Direction Way) {
  if (Way == Direction::Up ? Menu.HelpPage == 0 : Menu.HelpPage + 1 == Menu.HelpPageCount) {
    return KEY_IGNORED;
  }
  Menu.HelpPage = Way == Direction::Up ? Menu.HelpPage - 1 : Menu.HelpPage + 1;
  return MS_UPDATE_HELP;
}

// A modal form is left only through its own statements.
MENU_STATE OnScanCode(MENU_ENGINE& Menu, const EFI_INPUT_KEY& Key) {
  const auto* Row = std::ranges::find(gScanOperations, Key.ScanCode, &SCAN_OPERATION::ScanCode);
  if (Row != std::end(gScanOperations)) {
    return Menu.IsModal() && Row->Operation == OP_RESET ? KEY_IGNORED : Perform(Menu, Row->Operation);
  }
  if (Menu.IsModal() || (gSettingScope != SCOPE_SYSTEM && !gHotKeysEnabled)) {
    return KEY_IGNORED;
  }
  Menu.ChosenKey = KeyBindingFind(Key);
  return Menu.ChosenKey != nullptr ? Perform(Menu, OP_HOT_KEY) : KEY_IGNORED;
}

MENU_STATE OnKey(MENU_ENGINE& Menu, const EFI_INPUT_KEY& Key) {
  switch (CharUpcase(Key.UnicodeChar)) {
    case CHAR_NULL: return OnScanCode(Menu, Key);
    case CHAR_CARRIAGE_RETURN: return OnEnter(Menu);
    case u' ': return OnSpace(Menu);
    case u'+': return OnAdjust(Menu, SCAN_RIGHT);
    case u'-': return OnAdjust(Menu, SCAN_LEFT);
    case u'^': return Perform(Menu, OP_UP);
    case u'V': return Perform(Menu, OP_DOWN);
    case u'U': return OnHelpPage(Menu, Direction::Up);
    case u'D': return OnHelpPage(Menu, Direction::Down);
    default: return KEY_IGNORED;
  }
}

}  // namespace

MENU_STATE ReadKeyState(MENU_ENGINE& Menu) {
  WaitForEventOrTimer(gST->ConIn->WaitForKey, 0, Menu.MinInterval);
  if (Menu.Selection.NextAction == SELECTION_ACTION_RELOAD_FORMSET) {
    Menu.Selection.ChosenStatement = nullptr;
    return MS_CHECK_SELECTION;
  }
  EFI_INPUT_KEY LastKey{};
  return EFI_ERROR(gST->ConIn->ReadKeyStroke(gST->ConIn, &LastKey)) ? MS_READ_KEY : OnKey(Menu, LastKey);
}

MENU_STATE ScreenOperationState(MENU_ENGINE& Menu) {
  if (gMenuOptions.Empty() && Menu.Operation != OP_RESET) {
    return KEY_IGNORED;
  }
  return std::ranges::find(gOperationStates, Menu.Operation, &OPERATION_STATE::Operation)->State;
}

}  // namespace Lorimel
