// The key help in the footer.
#include "LorimelDxe/Browser/Control.h"
#include "LorimelDxe/Browser/Texts.h"
#include "LorimelDxe/Display/Colors.h"
#include "LorimelDxe/Display/Frame.h"
#include "LorimelDxe/Display/Print.h"
#include "LorimelDxe/Display/TextLines.h"
#include "LorimelDxe/FormSet/Load.h"
#include "LorimelDxe/Menu/Options.h"

namespace Lorimel {
namespace {

enum HELP_COLUMN : UINTN { FIRST, SECOND, THIRD, HELP_COLUMN_COUNT };

UINTN ColumnWidth() {
  return ScreenWidth() / HELP_COLUMN_COUNT;
}

UINTN ColumnOf(UINTN Column) {
  return gScreenArea.LeftColumn + (Column == FIRST ? 2 : Column * ColumnWidth());
}

UINTN TopHelpRow() {
  return FooterTopRow() + 1;
}

UINTN BottomHelpRow() {
  return gScreenArea.BottomRow - 3;
}

void PrintTop(HELP_COLUMN Column, const CHAR16* Text) {
  ConsoleWriteStringAt(ColumnOf(Column), TopHelpRow(), Text);
}

void PrintBottom(HELP_COLUMN Column, const CHAR16* Text) {
  ConsoleWriteStringAt(ColumnOf(Column), BottomHelpRow(), Text);
}

void PrintArrows(const STATEMENT_RECORD& Statement) {
  PrintBottom(FIRST, Statement.IsDateOrTime() ? u"↑↓→←" : u"↑↓");
  ConsoleWriteString(gTextMoveHighlight);
}

void DrawBrowsingHelp(const BROWSER_SELECTION& Selection, const STATEMENT_RECORD& Statement) {
  if (gSettingScope == SCOPE_SYSTEM || (Selection.HasEditableQuestion && gHotKeysEnabled)) {
    DrawHotKeyHelp();
  }
  if ((gFormSetKindBits & FORMSET_KIND_PLATFORM_SETUP) != 0) {
    PrintBottom(THIRD, gTextEscExit);
  }
  PrintArrows(Statement);
  if (Statement.IsAdjustable()) {
    PrintTop(FIRST, gTextAdjustValue);
  }
  if (Statement.Operand == EFI_IFR_CHECKBOX_OP) {
    PrintBottom(SECOND, gTextToggleCheckbox);
  } else if (Statement.Operand != EFI_IFR_SUBTITLE_OP && Statement.Operand != EFI_IFR_TEXT_OP) {
    PrintBottom(SECOND, gTextEnterSelect);
  }
}

void DrawEditingHelp(const STATEMENT_RECORD& Statement) {
  switch (Statement.Operand) {
    case EFI_IFR_REF_OP: return;
    case EFI_IFR_NUMERIC_OP:
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
      PrintBottom(SECOND, gTextEnterCommit);
      PrintTop(SECOND, (Statement.OpcodeFlags & EFI_IFR_DISPLAY_UINT_HEX) != 0 ? gTextHexDigits : gTextDecimalDigits);
      break;
    case EFI_IFR_ONE_OF_OP:
      PrintBottom(SECOND, gTextEnterCommit);
      PrintArrows(Statement);
      break;
    case EFI_IFR_ORDERED_LIST_OP:
      PrintBottom(SECOND, gTextEnterCommit);
      PrintTop(FIRST, gTextMoveUp);
      PrintTop(THIRD, gTextMoveDown);
      break;
    default:
      ConsoleWriteStringAt(CellsLeft(gScreenArea.RightColumn, PaddedCellsOf(gTextEnterCommit)) / 2, BottomHelpRow(),
                           gTextEnterCommit);
      break;
  }
  PrintBottom(THIRD, gTextEscExitEntry);
}

}  // namespace

void DrawKeyHelp(const BROWSER_SELECTION& Selection, const MENU_OPTION_RECORD& Option, bool Selected) {
  ConsoleSetAttribute(PLAIN_ATTRIBUTE);
  if (Selection.ShownForm->IsModal) {
    return;
  }
  ClearScreenRows(gScreenArea.LeftColumn + 1, gScreenArea.RightColumn - 2, TopHelpRow(), BottomHelpRow(),
                  PLAIN_ATTRIBUTE);
  // A check box just flips, so there is no entry to complete.
  if (Selected && Option.Statement->Operand != EFI_IFR_CHECKBOX_OP) {
    DrawEditingHelp(*Option.Statement);
  } else {
    DrawBrowsingHelp(Selection, *Option.Statement);
  }
}

// The keys fill the rows from right to left and from the bottom up.
void DrawHotKeyHelp() {
  UINTN Index = 0;
  for (const KEY_BINDING& Binding : gKeyBindingList) {
    if (StrLen(Binding.KeyHelpText.get()) > ColumnWidth()) {
      Binding.KeyHelpText[ColumnWidth()] = CHAR_NULL;
    }
    ConsoleWriteStringAt(ColumnOf(THIRD - Index % HELP_COLUMN_COUNT), BottomHelpRow() - 1 - Index / HELP_COLUMN_COUNT,
                         Binding.KeyHelpText.get());
    ++Index;
  }
}

}  // namespace Lorimel
