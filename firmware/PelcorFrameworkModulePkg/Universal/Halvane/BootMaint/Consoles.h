// The consoles: which devices and terminals form them, the settings of the COM ports, and the text mode.
#pragma once

#include <Guid/GlobalVariable.h>

#include "Halvane/BootMaint/State.h"

namespace Halvane {

// Each writes a console's variable from its menu and the COM ports. With nothing chosen there is no variable.
EFI_STATUS BmmRebuildConIn(BMM_STATE_RECORD& State);
EFI_STATUS BmmRebuildConOut(BMM_STATE_RECORD& State);
EFI_STATUS BmmRebuildErrOut(BMM_STATE_RECORD& State);

// One of the three consoles, and where its parts are kept.
struct CONSOLE_ROLE {
  const CHAR16* Variable;
  const CHAR16* DeviceList;  // the variable of all the devices that could take part
  BMM_MENU<BMM_CONSOLE_CTX> BMM_STATE_RECORD::*Menu;
  bool BMM_TERMINAL_CTX::*TerminalFlag;
  DevicePathPtr HELD_TERMINALS::*HeldTerminal;
  EFI_STATUS (*Rebuild)(BMM_STATE_RECORD& State);
};

inline constexpr CONSOLE_ROLE BMM_CONSOLE_IN{
    .Variable = CON_IN_VARIABLE,
    .DeviceList = CON_IN_DEV_VARIABLE,
    .Menu = &BMM_STATE_RECORD::ConsoleInpMenu,
    .TerminalFlag = &BMM_TERMINAL_CTX::ConInFlag,
    .HeldTerminal = &HELD_TERMINALS::ConIn,
    .Rebuild = BmmRebuildConIn,
};
inline constexpr CONSOLE_ROLE BMM_CONSOLE_OUT{
    .Variable = CON_OUT_VARIABLE,
    .DeviceList = CON_OUT_DEV_VARIABLE,
    .Menu = &BMM_STATE_RECORD::ConsoleOutMenu,
    .TerminalFlag = &BMM_TERMINAL_CTX::ConOutFlag,
    .HeldTerminal = &HELD_TERMINALS::ConOut,
    .Rebuild = BmmRebuildConOut,
};
inline constexpr CONSOLE_ROLE BMM_CONSOLE_ERR{
    .Variable = ERR_OUT_VARIABLE,
    .DeviceList = ERR_OUT_DEV_VARIABLE,
    .Menu = &BMM_STATE_RECORD::ConsoleErrMenu,
    .TerminalFlag = &BMM_TERMINAL_CTX::ErrOutFlag,
    .HeldTerminal = &HELD_TERMINALS::ErrOut,
    .Rebuild = BmmRebuildErrOut,
};

// Menus. A variable that holds no valid path counts as absent.

// By ascending UID. What a console variable says of a port's settings holds over what the port reports.
EFI_STATUS ComPortMenuBuild(BMM_STATE_RECORD& State);
void ConsoleMenusBuildAll(BMM_STATE_RECORD& State);

// Pages and their writers. What is written takes effect when the consoles are next connected.

void ConsoleSelectPageBuild(BMM_STATE_RECORD& State, const CONSOLE_ROLE& Role);
EFI_STATUS BmmApplyConsoleSelection(BMM_STATE_RECORD& State, const CONSOLE_ROLE& Role);

void ComPortListPageBuild(BMM_STATE_RECORD& State);
void ComAttributesPageBuild(BMM_STATE_RECORD& State, UINTN Position);
EFI_STATUS BmmApplyComAttributes(BMM_STATE_RECORD& State);

void ConsoleModePageBuild(BMM_STATE_RECORD& State);
EFI_STATUS BmmApplyConsoleMode(BMM_STATE_RECORD& State);

}  // namespace Halvane
