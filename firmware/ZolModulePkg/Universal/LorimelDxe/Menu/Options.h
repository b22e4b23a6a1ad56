// The menu of a form: an option for each statement shown, and three for a date or a time.
#pragma once

#include "LorimelDxe/Browser/Selection.h"
#include "LorimelDxe/Display/MenuState.h"

#include <optional>

namespace Lorimel {

inline FIXED bool PcdTextStatementsGrayed = false;

// Month, day and year, or hour, minute and second.
inline constexpr UINTN LAST_DATE_TIME_PART = 2;

// Prompts leave room for the mark of a link, and stand further in under a subtitle.
inline constexpr UINTN PROMPT_MARGIN = 3;
inline constexpr UINTN SUBTITLE_INDENT = 2;

struct MENU_OPTION_RECORD {
  static constexpr UINTN SIGNATURE = Signature32("uimm");
  UINTN Signature = SIGNATURE;
  LIST_NODE ListLinks{};

  EFI_HII_HANDLE HiiHandle = nullptr;
  STATEMENT_RECORD* Statement = nullptr;
  UINT16 OptionNumber = 0;

  UINTN ScreenRow = 0;  // where it was last drawn; 0 until then
  UINTN PromptColumn = 0;
  UINTN OptionColumn = 0;

  PoolString PromptText;
  // Grows when the value turns out to need more rows than the prompt. The parts of a date or time share their rows,
  // and only the last counts them.
  UINTN LineCount = 0;
  UINTN DateTimePart = 0;

  bool IsGrayed = false;
  bool IsReadOnly = false;
  bool IsValueQuestion = false;

  // A value that matches no option gets one repair. If that does not help, this menu shows no value for it.
  bool WasRepaired = false;
  bool IsBeyondRepair = false;
};

enum class Direction : UINT8 { Up, Down };

void MenuStart();
void MenuOptionsFree();

// Returns the last of the statement's options; null when the pool has run out, and then the options made so far are
// still in the list.
MENU_OPTION_RECORD* MenuOptionAdd(EFI_HII_HANDLE HiiHandle, const FORM_RECORD& Form, STATEMENT_RECORD& Statement,
                                  UINT16 OptionNumber);

// The cells that a line of the prompt may take. Without a value it runs across the value column.
UINTN PromptWidthOf(const STATEMENT_RECORD& Statement, EFI_HII_HANDLE HiiHandle);

// The value as it is drawn, or null. An error means that a dialog has covered the menu. CountIndent moves OptionColumn
// to where a part of a date or time begins.
EFI_STATUS MenuOptionValueText(BROWSER_SELECTION& Selection, MENU_OPTION_RECORD& Option, PoolString& Text,
                               bool CountIndent = false);

// What a text statement shows in the value column; null for every other, and where the pool has run out.
PoolString MenuOptionSecondText(const MENU_OPTION_RECORD& Option);

// Makes LineCount cover that many rows.
void MenuOptionGrow(MENU_OPTION_RECORD& Option, UINTN Rows);
void MenuOptionCountValueLines(BROWSER_SELECTION& Selection, MENU_OPTION_RECORD& Option);

// LineCount, which for an option that was never drawn has to be counted first.
UINTN MenuOptionRows(BROWSER_SELECTION& Selection, MENU_OPTION_RECORD& Option);

// Removes the leading blanks, and blanks out a field that the question suppresses.
void TrimDateTimeText(MENU_OPTION_RECORD& Option, CHAR16* Text, bool CountIndent);

bool MenuOptionIsSelectable(const MENU_OPTION_RECORD& Option);

// Null at the end of the menu.
MENU_OPTION_RECORD* NeighborOf(Direction Way, const MENU_OPTION_RECORD& Option);

inline bool MenuOptionIsLast(Direction Way, const MENU_OPTION_RECORD& Option) {
  return NeighborOf(Way, Option) == nullptr;
}

// Moves to the nearest selectable option, which may be the given one, or as far as Rows allows. Returns the rows
// between the two, and nothing when the menu ended first.
std::optional<UINTN> StepToSelectable(BROWSER_SELECTION& Selection, Direction Way, MENU_OPTION_RECORD*& Option,
                                      UINTN Rows);

// The first or the last part of a date or time; any other option is both.
MENU_OPTION_RECORD& AlignDateTimeGroup(Direction Way, MENU_OPTION_RECORD& Option);

}  // namespace Lorimel
