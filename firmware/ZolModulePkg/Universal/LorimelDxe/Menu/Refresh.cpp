// The lists of refreshed questions, and the wait that drives the timed ones.
#include "LorimelDxe/Menu/Refresh.h"

#include "LorimelDxe/Display/BrowseLoop.h"
#include "LorimelDxe/Display/Colors.h"
#include "LorimelDxe/Display/Print.h"
#include "LorimelDxe/Display/TextLines.h"
#include "LorimelDxe/Values/Question.h"

namespace Lorimel {
namespace {

REFRESH_RECORD* gEventRefreshList = nullptr;

UINTN RestingAttribute(const MENU_OPTION_RECORD& Option) {
  return Option.IsGrayed ? GRAYED_ATTRIBUTE : FieldAttribute();
}

// Null when the pool has run out.
REFRESH_RECORD* AppendEntry(REFRESH_RECORD*& List, BROWSER_SELECTION& Selection, MENU_OPTION_RECORD& Option) {
  REFRESH_RECORD** Tail = &List;
  while (*Tail != nullptr) {
    Tail = &(*Tail)->Next;
  }
  *Tail = PoolNew<REFRESH_RECORD>().release();
  if (*Tail != nullptr) {
    **Tail = {.ShownOption = &Option,
              .Selection = &Selection,
              .Column = Option.OptionColumn,
              .Row = Option.ScreenRow,
              .Attribute = RestingAttribute(Option)};
  }
  return *Tail;
}

void FreeEntries(REFRESH_RECORD*& List) {
  while (List != nullptr) {
    PoolDeleter{}(std::exchange(List, List->Next));
  }
}

// The menu sees a reload that this asks for only when the next key ends its wait.
void OnQuestionRefreshEvent(EFI_EVENT /*Event*/, void* Context) {
  const auto* MenuRefreshEntry = static_cast<const REFRESH_RECORD*>(Context);
  ASSERT(MenuRefreshEntry != nullptr);
  BROWSER_SELECTION& Selection = *MenuRefreshEntry->Selection;
  gFormPackagesUpdated = false;
  RefreshQuestionValue(*MenuRefreshEntry);
  ReloadIfFormsUpdated(Selection);
}

void RedrawValue(const REFRESH_RECORD& Entry) {
  PoolString Text;
  MenuOptionValueText(*Entry.Selection, *Entry.ShownOption, Text);
  const TextLines Lines = DisplayLinesOf(Text.get(), gOptionWidth);
  if (Lines.empty()) {
    return;
  }
  // An event may arrive while something else is being drawn.
  const AttributeGuard Attribute;
  if (!Entry.ShownOption->Statement->IsDateOrTime()) {
    ClearScreenRows(Entry.Column, Entry.Column + gOptionWidth - 1, Entry.Row, Entry.Row, FieldAttribute());
  }
  ConsoleSetAttribute(Entry.Attribute);
  ConsoleWriteStringAt(Entry.Column, Entry.Row, Lines[0].get());
}

EFI_STATUS WaitAtMost(EFI_EVENT Event, UINT64 Timeout) {
  const OwnedEvent Timer = TimerEventCreate(TimerRelative, Timeout);
  if (!Timer) {
    return EFI_OUT_OF_RESOURCES;
  }
  EFI_EVENT Events[] = {Event, Timer.get()};
  UINTN Index = 0;
  RETURN_IF_ERROR(gBS->WaitForEvent(std::size(Events), Events, &Index));
  return Events[Index] == Event ? EFI_SUCCESS : EFI_TIMEOUT;
}

}  // namespace

// Without pool for an entry or its event, the question is only not kept up to date. An entry without an event is never
// signalled.
void RefreshListsAdd(BROWSER_SELECTION& Selection, MENU_OPTION_RECORD& Option) {
  const STATEMENT_RECORD& Statement = *Option.Statement;
  if (Statement.RefreshEventGroup != ZERO_GUID) {
    if (REFRESH_RECORD* MenuUpdateEntry = AppendEntry(gEventRefreshList, Selection, Option)) {
      gBS->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, OnQuestionRefreshEvent, MenuUpdateEntry,
                         &Statement.RefreshEventGroup, OutPtr{MenuUpdateEntry->Event});
    }
  }
  if (Statement.RefreshInterval != 0) {
    AppendEntry(gTimedRefreshList, Selection, Option);
  }
}

void RefreshListsFree() {
  FreeEntries(gTimedRefreshList);
  FreeEntries(gEventRefreshList);
}

void RefreshListsHighlight(const MENU_OPTION_RECORD* Highlighted) {
  for (REFRESH_RECORD* Entry : {gTimedRefreshList, gEventRefreshList}) {
    for (; Entry != nullptr; Entry = Entry->Next) {
      Entry->Attribute =
          Entry->ShownOption == Highlighted ? HighlightAttribute() : RestingAttribute(*Entry->ShownOption);
    }
  }
}

// The driver may answer the callback with a value of its own, which the edit copy then holds, so that is drawn.
EFI_STATUS RefreshQuestionValue(const REFRESH_RECORD& Entry) {
  BROWSER_SELECTION& Selection = *Entry.Selection;
  STATEMENT_RECORD& Question = *Entry.ShownOption->Statement;
  RETURN_IF_ERROR(QuestionValueRead(*Selection.ShownFormSet, *Selection.ShownForm, Question, VALUE_SOURCE_DRIVER));
  const EFI_STATUS Status = RunQuestionCallbacks(Selection, &Question, EFI_BROWSER_ACTION_CHANGING, false);
  RedrawValue(Entry);
  return Status;
}

EFI_STATUS RefreshTimedQuestions() {
  if (gTimedRefreshList == nullptr) {
    return EFI_TIMEOUT;
  }
  gFormPackagesUpdated = false;
  for (const REFRESH_RECORD* Entry = gTimedRefreshList; Entry != nullptr; Entry = Entry->Next) {
    RETURN_IF_ERROR(RefreshQuestionValue(*Entry));
  }
  return ReloadIfFormsUpdated(*gTimedRefreshList->Selection) ? EFI_SUCCESS : EFI_TIMEOUT;
}

EFI_STATUS WaitForEventOrTimer(EFI_EVENT Event, UINT64 Timeout, UINT8 RefreshInterval) {
  if (Timeout != 0) {
    return WaitAtMost(Event, Timeout);
  }
  EFI_STATUS Status = EFI_TIMEOUT;
  while (Status == EFI_TIMEOUT) {
    Status = WaitAtMost(Event, std::max<UINT8>(RefreshInterval, 1) * TIMER_SECOND);
    if (Status == EFI_TIMEOUT && RefreshInterval != 0) {
      Status = RefreshTimedQuestions();
    }
  }
  return Status;
}

}  // namespace Lorimel
