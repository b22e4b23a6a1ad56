// All that one visit to the boot maintenance manager holds. What outlasts the visit is in variables and settings.
#pragma once

#include <Guid/GlobalVariable.h>

#include "Halvane/BootMaint/Callbacks.h"
#include "Halvane/BootMaint/Forms.h"
#include "Halvane/BootMaint/Menu.h"
#include "Halvane/Pages/SetupPage.h"

namespace Halvane {

enum class ExplorerMode { NotWanted, BootFromFile, AddBootOption, AddDriverOption };
enum class ExplorerListing { FileSystems, Directory, NothingYet };

// The boot options or the driver options.
struct OPTION_MENU {
  const CHAR16* OrderName;
  BMM_MENU<BMM_LOAD_CTX> Items{};
  UINTN Changes = 0;  // How often the pages have written its options, their order or the next boot.
};

// A page of settings that the user left, with changes, for another, and neither committed nor discarded.
struct BMM_LEFT_PAGE {
  EFI_FORM_ID PageId;
  UINTN MenuChanges;  // Those of the option menu that the page names options in, as the page was left.
  BMM_NV_MAP Built;   // The store as the page was built.
  BMM_NV_MAP Left;    // What the browser held as the user left the page.
};

struct BMM_STATE_RECORD {
  static constexpr UINTN SIGNATURE = Signature32("Cbck");

  UINTN Signature = SIGNATURE;

  SetupPage Bmm{SETUP_MAINTENANCE_FORMSET_GUID, BmmFormCallback, BmmConfigExtract, BmmConfigRoute};
  EFI_FORM_ID BmmPageId = BMM_FORM_MAIN;
  EFI_FORM_ID BmmPreviousPageId = BMM_FORM_MAIN;  // Commit and Discard act on this one.
  EFI_FORM_ID BmmUnsavedPageId = BMM_FORM_MAIN;   // The page of settings entered last and not committed since.
  BMM_NV_MAP BmmFakeNvData{};                     // During a callback, the browser's copy of the store.
  BMM_NV_MAP BmmSavedNvData{};                    // The legacy orders before the latest edit, and the disabled devices.
  BMM_NV_MAP BmmBuiltNvData{};                    // The store as the page of settings entered last was built.
  PoolVector<BMM_LEFT_PAGE> BmmLeftPages{};       // In the order the user left them, for a save on the way out.
  bool BmmSubmitSettles = false;                  // The browser's next submit follows a Commit or Discard.
  UINTN TerminalIndex = 0;                        // The COM port whose attributes are shown.

  SetupPage Fe{SETUP_FILE_BROWSE_FORMSET_GUID, ExplorerFormCallback};
  ExplorerMode FeMode = ExplorerMode::NotWanted;
  ExplorerListing FeListing = ExplorerListing::NothingYet;
  FE_NV_MAP FeNvData{};

  // Of the file or handle for which an option is being described. Its menu item owns it.
  const EFI_DEVICE_PATH_PROTOCOL* EditPath = nullptr;

  OPTION_MENU BootOptionMenu{BOOT_ORDER_VARIABLE};
  OPTION_MENU DriverOptionMenu{DRIVER_ORDER_VARIABLE};
  BMM_MENU<BMM_HANDLE_CTX> DriverHandleMenu{};

  TOKEN_POOL BootOptionTokens{};
  TOKEN_POOL BootHelpTokens{};
  TOKEN_POOL DriverOptionTokens{};
  TOKEN_POOL DriverHelpTokens{};

  BMM_MENU<BMM_CONSOLE_CTX> ConsoleInpMenu{};
  BMM_MENU<BMM_CONSOLE_CTX> ConsoleOutMenu{};
  BMM_MENU<BMM_CONSOLE_CTX> ConsoleErrMenu{};
  BMM_MENU<BMM_TERMINAL_CTX> ComPortMenu{};

  BMM_MENU<BMM_FILE_CTX> FsRootMenu{};
  BMM_MENU<BMM_FILE_CTX> DirListMenu{};

  BMM_MENU<BMM_LEGACY_DEV_CTX> LegacyFloppyMenu{};
  BMM_MENU<BMM_LEGACY_DEV_CTX> LegacyDiskMenu{};
  BMM_MENU<BMM_LEGACY_DEV_CTX> LegacyCdMenu{};
  BMM_MENU<BMM_LEGACY_DEV_CTX> LegacyNetMenu{};
  BMM_MENU<BMM_LEGACY_DEV_CTX> LegacyBevMenu{};
};

}  // namespace Halvane
