// The pages that choose the devices of a console, and the text mode of the setup pages.

#include <Library/HiiLib.h>
#include <Library/ServiceTables.h>
#include <Protocol/SimpleTextOutput.h>

#include "Halvane/BootMaint/Consoles.h"
#include "Halvane/BootMaint/Page.h"
#include "Halvane/Pages/ConsoleMode.h"

namespace Halvane {
namespace {

using Ticks = decltype(BMM_NV_MAP::ConsoleSelect);

// Calls `Visit(Label, bool& Chosen, BOOLEAN& Tick)` for each check box of the page: the devices, then the COM ports.
template <typename Function>
void ForEachCheckBox(BMM_STATE_RECORD& State, const CONSOLE_ROLE& Role, Ticks& Selection, Function Visit) {
  UINTN Position = 0;
  const auto Offer = [&](MENU_LABEL& Label, bool& Chosen) {
    if (Position < Selection.size()) {
      Visit(Label, Chosen, Selection[Position++]);
    }
  };
  for (auto& Device : State.*Role.Menu) {
    Offer(Device.Label, Device.Context.ActiveFlag);
  }
  for (auto& Port : State.ComPortMenu) {
    Offer(Port.Label, Port.Context.*Role.TerminalFlag);
  }
}

void ExchangeSelection(BMM_STATE_RECORD& State, const CONSOLE_ROLE& Role, Ticks& Selection) {
  ForEachCheckBox(State, Role, Selection,
                  [](MENU_LABEL&, bool& Chosen, BOOLEAN& Tick) { Tick = std::exchange(Chosen, Tick != 0); });
}

void ConsoleModeFindCurrent(BMM_STATE_RECORD& State) {
  for (INT32 Mode = 0; Mode < gST->ConOut->Mode->MaxMode; ++Mode) {
    if (TextSizeOf(gST->ConOut, Mode) == EXTENT{PcdSetupTextColumns, PcdSetupTextRows}) {
      State.BmmFakeNvData.ConsoleMode = static_cast<UINT16>(Mode);
      return;
    }
  }
}

}  // namespace

void ConsoleSelectPageBuild(BMM_STATE_RECORD& State, const CONSOLE_ROLE& Role) {
  BmmPage Page{State};
  ForEachCheckBox(State, Role, State.BmmFakeNvData.ConsoleSelect, [&](MENU_LABEL& Label, bool Chosen, BOOLEAN& Tick) {
    MenuLabelRegister(State.Bmm.PackageHandle, Label);
    Tick = Chosen;
    Page.CheckBox(&Tick, Label.DisplayStringId, Label.HelpTextId);
  });
  Page.Publish();
}

// A choice that could not be stored does not stay in the menus, from where a later commit would write it.
EFI_STATUS BmmApplyConsoleSelection(BMM_STATE_RECORD& State, const CONSOLE_ROLE& Role) {
  Ticks Selection = State.BmmFakeNvData.ConsoleSelect;
  ExchangeSelection(State, Role, Selection);
  const EFI_STATUS Status = Role.Rebuild(State);
  if (EFI_ERROR(Status)) {
    ExchangeSelection(State, Role, Selection);
  }
  return Status;
}

void ConsoleModePageBuild(BMM_STATE_RECORD& State) {
  ConsoleModeFindCurrent(State);
  const UINT16& Current = State.BmmFakeNvData.ConsoleMode;
  Choices Modes{EFI_IFR_TYPE_NUM_SIZE_16};
  for (INT32 Mode = 0; Mode < gST->ConOut->Mode->MaxMode; ++Mode) {
    if (const EXTENT Size = TextSizeOf(gST->ConOut, Mode); Size != EXTENT{}) {
      Modes.Add(FormattedString(State, u"%d x %d", Size.Width, Size.Height), Mode, Mode == Current);
    }
  }
  if (HiiOpCodeBufferUsed(Modes.OpCodes.get()) == 0) {
    BmmPageClear(State);
    return;
  }
  BmmPage Page{State};
  Page.OneOf(&Current, STR_SET_CONSOLE_MODE, STR_SET_CONSOLE_MODE, Modes, EFI_IFR_FLAG_RESET_REQUIRED);
  Page.Publish();
}

EFI_STATUS BmmApplyConsoleMode(BMM_STATE_RECORD& State) {
  if (const EXTENT Size = TextSizeOf(gST->ConOut, State.BmmFakeNvData.ConsoleMode); Size != EXTENT{}) {
    PcdSetupTextColumns = static_cast<UINT32>(Size.Width);
    PcdSetupTextRows = static_cast<UINT32>(Size.Height);
  }
  return EFI_SUCCESS;
}

}  // namespace Halvane
