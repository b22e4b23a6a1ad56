// The pages that delete, order and add options, and those of the next boot and the time-out.

#include <Library/DebugLib.h>
#include <Library/DxePcdLib.h>

#include "Halvane/BootMaint/Options.h"
#include "Halvane/BootMaint/Page.h"

namespace Halvane {
namespace {

// A legacy option comes and goes with its device, and so gets no check box.
void OptionDeletePageBuild(BMM_STATE_RECORD& State, const OPTION_MENU& Menu) {
  BmmPage Page{State};
  auto& Ticks = State.BmmFakeNvData.OptionDel;
  Ticks = {};
  for (UINTN Position = 0; Position < ItemsOnPage(Menu.Items); ++Position) {
    const auto& Item = Menu.Items[Position];
    if (!Item.Context.LegacyType) {
      Page.CheckBox(&Ticks[Position], Item.Label.DisplayStringId, Item.Label.HelpTextId);
    }
  }
  Page.Publish();
}

// The legacy options of one type stand together in the order, and the first of them is listed for all.
void OptionOrderPageBuild(BMM_STATE_RECORD& State, const OPTION_MENU& Menu) {
  BmmPage Page{State};
  auto& Order = State.BmmFakeNvData.OptionOrder;
  Order = {};
  Choices Options{EFI_IFR_TYPE_NUM_SIZE_32};
  UINTN Listed = 0;
  std::optional<UINT16> LastLegacyType;
  for (const auto& Item : Menu.Items) {
    const std::optional<UINT16>& Type = Item.Context.LegacyType;
    if (Listed == Order.size() || (Type && std::exchange(LastLegacyType, Type) == Type)) {
      continue;
    }
    Order[Listed] = static_cast<UINT32>(Item.ItemNumber + 1);
    Options.Add(Item.Label.DisplayStringId, Order[Listed++]);
  }
  if (Listed != 0) {
    Page.OrderedList(Order.data(), STR_CHANGE_ORDER, Options);
  }
  Page.Publish();
}

}  // namespace

void BootDeletePageBuild(BMM_STATE_RECORD& State) {
  BootOptionMenuBuild(State);
  OptionDeletePageBuild(State, State.BootOptionMenu);
}

void DriverDeletePageBuild(BMM_STATE_RECORD& State) {
  DriverOptionMenuBuild(State);
  OptionDeletePageBuild(State, State.DriverOptionMenu);
}

void BootOrderPageBuild(BMM_STATE_RECORD& State) {
  BootOptionMenuBuild(State);
  OptionOrderPageBuild(State, State.BootOptionMenu);
}

void DriverOrderPageBuild(BMM_STATE_RECORD& State) {
  DriverOptionMenuBuild(State);
  OptionOrderPageBuild(State, State.DriverOptionMenu);
}

// Without options the page still offers a commit, which removes a BootNext that is left.
void BootNextPageBuild(BMM_STATE_RECORD& State) {
  BootOptionMenuBuild(State);
  BmmPage Page{State};
  if (const auto& Items = State.BootOptionMenu.Items; !Items.empty()) {
    UINT16& Chosen = State.BmmFakeNvData.BootNextIndex;
    Chosen = std::ranges::find_if(Items, [](const auto& Item) { return Item.Context.BootNextFlag; }) - Items.begin();
    Choices Options{EFI_IFR_TYPE_NUM_SIZE_16};
    for (UINTN Position = 0; Position < Items.size(); ++Position) {
      Options.Add(Items[Position].Label.DisplayStringId, Position, Position == Chosen);
    }
    Options.Add(STR_NONE, Items.size(), Chosen == Items.size());
    Page.OneOf(&Chosen, STR_BOOT_NEXT, STR_BOOT_NEXT_HELP, Options);
  }
  Page.Publish();
}

void TimeoutPageBuild(BMM_STATE_RECORD& State) {
  BmmPage Page{State};
  State.BmmFakeNvData.TimeoutValue = PcdTokenGet16(PcdBootTimeout);
  Page.Number(&State.BmmFakeNvData.TimeoutValue, STR_TIMEOUT, STR_TIMEOUT_HELP);
  Page.Publish();
}

void DriverHandleListPageBuild(BMM_STATE_RECORD& State) {
  auto& Menu = State.DriverHandleMenu;
  DriverHandleMenuBuild(State);
  BmmMenuStringsRegister(State.Bmm.PackageHandle, Menu);
  BmmPage Page{State, PageKind::Links};
  for (UINTN Position = 0; Position < std::min(Menu.size(), BMM_HANDLE_QUESTIONS.Count); ++Position) {
    Page.Link(BMM_FORM_DRIVER_HANDLE_DESCRIPTION, BMM_HANDLE_QUESTIONS.At(Position), Menu[Position].Label);
  }
  Page.Publish();
}

void DriverHandleDescPageBuild(BMM_STATE_RECORD& State, UINTN Position) {
  const auto* Item = MenuItemAt(State.DriverHandleMenu, Position);
  ASSERT(Item != nullptr);
  State.EditPath = Item->Context.TargetPath;

  BMM_NV_MAP& Map = State.BmmFakeNvData;
  Map.HandleReconnect = 0;
  BmmPage Page{State};
  Page.Heading(Item->Label.DisplayStringId);
  Page.Text(Map.HandleDescription, STR_INPUT_DESCRIPTION);
  Page.CheckBox(&Map.HandleReconnect, STR_OPTION_RECONNECT, STR_OPTION_RECONNECT);
  Page.Text(Map.HandleOptionalData, STR_INPUT_OPTIONAL_DATA);
  Page.Publish();
}

}  // namespace Halvane
