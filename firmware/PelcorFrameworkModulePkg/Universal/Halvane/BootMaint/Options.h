// Boot and driver options: their menus, the pages that list them, and the writers that those pages commit to.
//
// A page reads its menu from the variables when it is entered, and no writer moves an item. So after a commit that
// failed half way the page's positions still name the same options, and it can be committed again.
#pragma once

#include "Halvane/BootMaint/State.h"

namespace Halvane {

// Menus

// Both leave out what is absent or malformed; only the boot menu leaves out inactive options too.
EFI_STATUS BootOptionMenuBuild(BMM_STATE_RECORD& State);
EFI_STATUS DriverOptionMenuBuild(BMM_STATE_RECORD& State);

// The handles with a device path, but for those that the file explorer offers.
EFI_STATUS DriverHandleMenuBuild(BMM_STATE_RECORD& State);

void TokenPoolsRewind(BMM_STATE_RECORD& State);

// Pages

void BootDeletePageBuild(BMM_STATE_RECORD& State);
void DriverDeletePageBuild(BMM_STATE_RECORD& State);
void BootOrderPageBuild(BMM_STATE_RECORD& State);
void DriverOrderPageBuild(BMM_STATE_RECORD& State);
void BootNextPageBuild(BMM_STATE_RECORD& State);
void TimeoutPageBuild(BMM_STATE_RECORD& State);
void DriverHandleListPageBuild(BMM_STATE_RECORD& State);
void DriverHandleDescPageBuild(BMM_STATE_RECORD& State, UINTN Position);

// Writers

// An option whose variable cannot be deleted keeps its place in the order, and the first error is returned.
EFI_STATUS BmmDeleteMarkedBootOptions(BMM_STATE_RECORD& State);
EFI_STATUS BmmDeleteMarkedDriverOptions(BMM_STATE_RECORD& State);

// The options of the page come first, in its order. All others stay behind them as they were.
EFI_STATUS BmmApplyBootOrder(BMM_STATE_RECORD& State);
EFI_STATUS BmmApplyDriverOrder(BMM_STATE_RECORD& State);

// A next boot among the options that the delete page has just taken is none. The items' flags follow what is stored,
// so that a deletion in the same save takes the next boot that was just written.
EFI_STATUS BmmApplyBootNext(BMM_STATE_RECORD& State);
EFI_STATUS BmmApplyTimeout(BMM_STATE_RECORD& State);

// A field of a store, which has no terminator when the text fills it.
using TextField = std::span<CHAR16>;

// Each makes an option for EditPath at the end of its order, and then empties the two texts. Without a description the
// option is described by its own name.
EFI_STATUS BmmAddBootOptionVariable(BMM_STATE_RECORD& State, TextField Description, TextField OptionalText);
EFI_STATUS BmmAddDriverOptionVariable(BMM_STATE_RECORD& State, TextField Description, TextField OptionalText,
                                      bool Reconnect);

}  // namespace Halvane
