// A visit to the boot maintenance manager, which alternates between its own pages and the file explorer.

#include "Halvane/BootMaint/BootMaint.h"

#include <Library/GenericBdsLib/Enumerate.h>
#include <Library/ProtocolLib.h>

#include "Halvane/BootMaint/Consoles.h"
#include "Halvane/BootMaint/Explorer.h"
#include "Halvane/BootMaint/LegacyOrder.h"
#include "Halvane/BootMaint/Options.h"
#include "Halvane/Pages/LegacyGroups.h"

namespace Halvane {
namespace {

// The menus of options, handles and files are built when their pages are.
void BmmMenusBuildAll(BMM_STATE_RECORD& State) {
  LegacyMenusBuild(State);
  ComPortMenuBuild(State);
  ConsoleMenusBuildAll(State);
}

void ShowExplorer(BMM_STATE_RECORD& State) {
  ExplorerNavigate(State, 0);
  State.Fe.Show();
  State.FeMode = ExplorerMode::NotWanted;
  State.FeListing = ExplorerListing::NothingYet;
}

void BmmFormSetLoop(BMM_STATE_RECORD& State) {
  for (;;) {
    // The browser drops what it has not saved when it ends, so no page is left with changes.
    State.BmmPageId = State.BmmUnsavedPageId = BMM_FORM_MAIN;
    State.BmmLeftPages.Truncate(0);
    State.Bmm.Show();
    TokenPoolsRewind(State);
    if (State.FeMode == ExplorerMode::NotWanted) {
      return;
    }
    ShowExplorer(State);
  }
}

// Not-found after a visit to a machine without a legacy BIOS.
EFI_STATUS BmmSetup() {
  const PoolPtr<BMM_STATE_RECORD> State = PoolNew<BMM_STATE_RECORD>();
  if (!State) {
    return EFI_OUT_OF_RESOURCES;
  }
  const ScopeExit Teardown{[&] {
    State->Fe.Uninstall();
    State->Bmm.Uninstall();
  }};
  RETURN_IF_ERROR(State->Bmm.Install());
  RETURN_IF_ERROR(State->Fe.Install());
  RETURN_IF_ERROR(State->Bmm.AddPackages(gBmmForms));
  RETURN_IF_ERROR(State->Fe.AddPackages(gExplorerForms));

  BmmMenusBuildAll(*State);
  const bool HasLegacyBios = LocateProtocol<LEGACY_BIOS_SERVICES_PROTOCOL>() != nullptr;
  if (HasLegacyBios) {
    LegacyLinksAdd(*State);
  }
  BmmFormSetLoop(*State);
  return HasLegacyBios ? EFI_SUCCESS : EFI_NOT_FOUND;
}

}  // namespace

EFI_STATUS BmmEnter() {
  ConnectAllDriversOnce();

  // Wanted only for the options that it gives to new devices.
  LIST_NODE Options = EmptyList(Options);
  BdsLibEnumerateBootOptions(Options);
  FreeOptionRecords(Options);

  LegacyOptionsGroupByType();
  return BmmSetup();
}

}  // namespace Halvane
