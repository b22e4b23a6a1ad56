// Moving through the volumes and directories, and what becomes of the file that is chosen.

#include "Halvane/BootMaint/Explorer.h"

#include <Library/GenericBdsLib/Boot.h>
#include <Library/HiiLib.h>
#include <Protocol/SimpleTextOutput.h>

#include "Halvane/BootMaint/FileMenus.h"
#include "Halvane/BootMaint/Options.h"
#include "Halvane/Pages/ConsoleMode.h"
#include "Halvane/StringIds.h"

namespace Halvane {
namespace {

using FileItem = BMM_MENU_ITEM<BMM_FILE_CTX>;

EFI_FORM_ID DescriptionFormOf(ExplorerMode Mode) {
  return Mode == ExplorerMode::AddBootOption ? FE_FORM_BOOT_DESCRIPTION : FE_FORM_DRIVER_DESCRIPTION;
}

void ExplorerPageBuild(BMM_STATE_RECORD& State, FileMenu& Menu) {
  BmmMenuStringsRegister(State.Fe.PackageHandle, Menu);
  const FormSection Listing{FE_FORM_LISTING};
  for (UINTN Position = 0; Position < std::min(Menu.size(), FE_ITEM_QUESTIONS.Count); ++Position) {
    const FileItem& Item = Menu[Position];
    if (Item.Context.LegacyBootFlag) {
      continue;
    }
    const EFI_QUESTION_ID Id = FE_ITEM_QUESTIONS.At(Position);
    const EFI_STRING_ID Prompt = Item.Label.DisplayStringId;
    if (Item.Context.DirectoryFlag || State.FeMode == ExplorerMode::BootFromFile) {
      HiiOpCodeAction(Listing, Id, Prompt, STR_BLANK, EFI_IFR_FLAG_CALLBACK, 0);
    } else {
      HiiOpCodeGoto(Listing, DescriptionFormOf(State.FeMode), Prompt, STR_BLANK, EFI_IFR_FLAG_CALLBACK, Id);
    }
  }
  State.Fe.Update(FE_FORM_LISTING, Listing);
}

// Directory is taken by value, since it may come from the listing that it replaces. When it cannot be read, the old
// page stays with no items behind it.
void EnterDirectory(BMM_STATE_RECORD& State, BMM_FILE_CTX Directory) {
  State.FeListing = ExplorerListing::Directory;
  if (EFI_ERROR(DirListMenuBuild(State.DirListMenu, Directory))) {
    MenuFree(State.DirListMenu);
    return;
  }
  ExplorerPageBuild(State, State.DirListMenu);
}

EFI_STATUS BmmFileBoot(const BMM_FILE_CTX& File) {
  BDS_OPTION_RECORD Option{.DevicePath = DevicePathDuplicate(File.FileDevicePath.get()),
                           .Description = StrDuplicate(File.PathName.get())};
  gST->ConOut->ClearScreen(gST->ConOut);
  UINTN ExitDataSize = 0;
  PoolString ExitData;
  return BdsLibBootOption(Option, &ExitDataSize, OutPtr{ExitData});
}

void DescribeFile(BMM_STATE_RECORD& State, const FileItem& File) {
  State.EditPath = File.Context.FileDevicePath.get();
  const EFI_FORM_ID Form = DescriptionFormOf(State.FeMode);
  const FormSection Heading{Form};
  HiiOpCodeSubtitle(Heading, File.Label.DisplayStringId, 0, 0, 0);
  State.Fe.Update(Form, Heading);
}

EFI_STATUS CommitOption(BMM_STATE_RECORD& State) {
  FE_NV_MAP& Map = State.FeNvData;
  return State.FeMode == ExplorerMode::AddBootOption
             ? BmmAddBootOptionVariable(State, Map.DescriptionText, Map.OptionalText)
             : BmmAddDriverOptionVariable(State, Map.DescriptionText, Map.OptionalText, Map.Reconnect != 0);
}

}  // namespace

EFI_STATUS ExplorerNavigate(BMM_STATE_RECORD& State, EFI_QUESTION_ID QuestionId) {
  if (State.FeListing == ExplorerListing::NothingYet) {
    FsRootMenuBuild(State.FsRootMenu);
    ExplorerPageBuild(State, State.FsRootMenu);
    State.FeListing = ExplorerListing::FileSystems;
    return EFI_SUCCESS;
  }
  FileMenu& Listed = State.FeListing == ExplorerListing::FileSystems ? State.FsRootMenu : State.DirListMenu;
  FileItem* Item = MenuItemAt(Listed, FE_ITEM_QUESTIONS.PositionOf(QuestionId));
  if (Item == nullptr) {
    return EFI_NOT_FOUND;
  }
  if (Item->Context.DirectoryFlag) {
    EnterDirectory(State, std::move(Item->Context));
  } else if (State.FeMode == ExplorerMode::BootFromFile) {
    SwitchConsoleMode(/*SetupMode=*/false);
    BmmFileBoot(Item->Context);
    SwitchConsoleMode(/*SetupMode=*/true);
  } else {
    DescribeFile(State, *Item);
  }
  return EFI_SUCCESS;
}

EFI_STATUS ExplorerFormCallback(const EFI_HII_CONFIG_ACCESS_PROTOCOL* This, EFI_BROWSER_ACTION Action,
                                EFI_QUESTION_ID QuestionId, UINT8 /*Type*/, EFI_IFR_TYPE_VALUE* Value,
                                EFI_BROWSER_ACTION_REQUEST* ActionRequest) {
  RETURN_IF_ERROR(
      CheckCallback({EFI_BROWSER_ACTION_CHANGING, EFI_BROWSER_ACTION_CHANGED}, Action, Value, ActionRequest));
  BMM_STATE_RECORD& State = ContainerOf(SetupPage::Of(This), &BMM_STATE_RECORD::Fe);
  if (FE_ITEM_QUESTIONS.Holds(QuestionId)) {
    if (Action == EFI_BROWSER_ACTION_CHANGING) {
      // An error keeps the browser from following a link to the description of a file that is no longer known.
      return ExplorerNavigate(State, QuestionId);
    }
  } else if (Action == EFI_BROWSER_ACTION_CHANGED) {
    if (QuestionId == FE_QUESTION_BOOT_COMMIT || QuestionId == FE_QUESTION_DRIVER_COMMIT) {
      HiiBrowserDataRead(&SETUP_FILE_BROWSE_FORMSET_GUID, FE_STORE_NAME, sizeof(FE_NV_MAP), &State.FeNvData);
      RETURN_IF_ERROR(CommitOption(State));
    }
    *ActionRequest = EFI_BROWSER_ACTION_REQUEST_EXIT;
  }
  return EFI_SUCCESS;
}

}  // namespace Halvane
