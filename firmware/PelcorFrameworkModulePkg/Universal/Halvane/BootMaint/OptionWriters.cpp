// Turning what was committed on the option pages into variables. A variable is always written over, never deleted
// first, so that a write which the store refuses leaves the old value.

#include <Library/DebugLib.h>
#include <Library/DxePcdLib.h>
#include <Library/GenericBdsLib/LoadOption.h>

#include "Halvane/BootMaint/Library.h"
#include "Halvane/BootMaint/Options.h"
#include "Halvane/BootMaint/Page.h"
#include "Halvane/Pages/LegacyGroups.h"

namespace Halvane {
namespace {

void KeepFirstError(EFI_STATUS& First, EFI_STATUS Next) {
  First = EFI_ERROR(First) ? First : Next;
}

// Takes the deleted options out of the stored order, which may hold others than the menu does.
EFI_STATUS WriteOrderFromMenu(const OPTION_MENU& Menu) {
  OptionNumbers Order;
  if (const EFI_STATUS Status = ReadOptionOrder(Menu.OrderName, Order); EFI_ERROR(Status)) {
    return Status == EFI_NOT_FOUND ? EFI_SUCCESS : Status;
  }
  for (const auto& Item : Menu.Items) {
    if (Item.Context.DeleteFlag) {
      Order.RemoveIf([&](UINT16 Number) { return Number == Item.ItemNumber; });
    }
  }
  return WriteOptionOrder(Menu.OrderName, Order);
}

EFI_STATUS BmmWriteBootOrderFromMenu(const BMM_STATE_RECORD& State) {
  return WriteOrderFromMenu(State.BootOptionMenu);
}

EFI_STATUS BmmWriteDriverOrderFromMenu(const BMM_STATE_RECORD& State) {
  return WriteOrderFromMenu(State.DriverOptionMenu);
}

// Only the options whose variables are gone get their DeleteFlag.
EFI_STATUS DeleteTickedOptions(OPTION_MENU& Menu, const BMM_NV_MAP& Map) {
  EFI_STATUS Result = EFI_SUCCESS;
  for (UINTN Position = 0; Position < ItemsOnPage(Menu.Items); ++Position) {
    if (Map.OptionDel[Position] == 0) {
      continue;
    }
    auto& Item = Menu.Items[Position];
    const EFI_STATUS Status = VariableRemove(OrderedOptionName(Menu.OrderName, Item.ItemNumber));
    KeepFirstError(Result, Status);
    Item.Context.DeleteFlag = !EFI_ERROR(Status);
    if (Item.Context.DeleteFlag && Item.Context.BootNextFlag) {
      KeepFirstError(Result, VariableRemove(BOOT_NEXT_VARIABLE));
    }
  }
  return Result;
}

void MoveListedToFront(OptionNumbers& Order, const BMM_NV_MAP& Map) {
  UINT16* Next = Order.begin();
  for (const UINT32 Entry : Map.OptionOrder) {
    if (Entry == 0) {
      break;
    }
    if (UINT16* Found = std::find(Next, Order.end(), Entry - 1); Found != Order.end()) {
      std::rotate(Next++, Found, Found + 1);
    }
  }
}

// The lowest number that has no variable and is not in the order either.
std::optional<UINT16> FreeOptionNumberFind(const CHAR16* OrderName) {
  OptionNumbers Order;
  ReadOptionOrder(OrderName, Order);
  for (UINT32 Number = 0; Number <= MAX_UINT16; ++Number) {
    if (std::ranges::find(Order, Number) != Order.end()) {
      continue;
    }
    const OptionName Name = OrderedOptionName(OrderName, Number);
    DEBUG(ERRLVL_ERROR, "Option = %s\n", static_cast<const CHAR16*>(Name));
    if (StoredOption{Name}.IsAbsent()) {
      return Number;
    }
  }
  return std::nullopt;
}

std::optional<UINT16> FreeBootOptionNumber() {
  return FreeOptionNumberFind(BOOT_ORDER_VARIABLE);
}

std::optional<UINT16> FreeDriverOptionNumber() {
  return FreeOptionNumberFind(DRIVER_ORDER_VARIABLE);
}

PoolString TextOf(TextField Field) {
  PoolString Text = PoolNewArray<CHAR16>(Field.size() + 1);
  if (Text) {
    std::ranges::copy(Field, Text.get());
  }
  return Text;
}

EFI_STATUS AddOptionVariable(const CHAR16* OrderName, std::optional<UINT16> Number, UINT32 Attributes,
                             const EFI_DEVICE_PATH_PROTOCOL* Path, TextField DescriptionField,
                             TextField OptionalField) {
  const PoolString Description = TextOf(DescriptionField);
  const PoolString Optional = TextOf(OptionalField);
  if (!Number || !Description || !Optional) {
    return EFI_OUT_OF_RESOURCES;
  }
  const OptionName Name = OrderedOptionName(OrderName, *Number);
  const EFI_LOAD_OPTION Option{
      .Attributes = Attributes,
      .Description = Description[0] != 0 ? Description.get() : static_cast<const CHAR16*>(Name),
      .FilePathList = DevicePathBytes(Path),
      .OptionalData = Optional[0] != 0 ? BytesAt(Optional.get(), StrSize(Optional.get())) : Bytes{},
  };
  RETURN_IF_ERROR(WriteLoadOption(Name, Option));
  RETURN_IF_ERROR(AppendToOptionOrder(OrderName, *Number));
  DescriptionField[0] = OptionalField[0] = 0;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS BmmDeleteMarkedBootOptions(BMM_STATE_RECORD& State) {
  EFI_STATUS Result = DeleteTickedOptions(State.BootOptionMenu, State.BmmFakeNvData);
  KeepFirstError(Result, BmmWriteBootOrderFromMenu(State));
  return Result;
}

EFI_STATUS BmmDeleteMarkedDriverOptions(BMM_STATE_RECORD& State) {
  EFI_STATUS Result = DeleteTickedOptions(State.DriverOptionMenu, State.BmmFakeNvData);
  KeepFirstError(Result, BmmWriteDriverOrderFromMenu(State));
  return Result;
}

EFI_STATUS BmmApplyBootOrder(BMM_STATE_RECORD& State) {
  OptionNumbers Order;
  if (EFI_ERROR(ReadOptionOrder(BOOT_ORDER_VARIABLE, Order))) {
    return EFI_OUT_OF_RESOURCES;
  }
  MoveListedToFront(Order, State.BmmFakeNvData);
  const EFI_STATUS Status = WriteOptionOrder(BOOT_ORDER_VARIABLE, Order);
  LegacyOptionsGroupByType();
  return Status;
}

EFI_STATUS BmmApplyDriverOrder(BMM_STATE_RECORD& State) {
  OptionNumbers Order;
  if (const EFI_STATUS Status = ReadOptionOrder(DRIVER_ORDER_VARIABLE, Order); Status != EFI_NOT_FOUND) {
    RETURN_IF_ERROR(Status);
  }
  // Unlike the boot order, this one loses the numbers that have no usable option.
  Order.RemoveIf([&](UINT16 Number) {
    return std::ranges::count(State.DriverOptionMenu.Items, Number, &BMM_MENU_ITEM<BMM_LOAD_CTX>::ItemNumber) == 0;
  });
  MoveListedToFront(Order, State.BmmFakeNvData);
  return WriteOptionOrder(DRIVER_ORDER_VARIABLE, Order);
}

EFI_STATUS BmmApplyBootNext(BMM_STATE_RECORD& State) {
  auto& Items = State.BootOptionMenu.Items;
  auto* Item = MenuItemAt(Items, State.BmmFakeNvData.BootNextIndex);
  if (Item != nullptr && Item->Context.DeleteFlag) {
    Item = nullptr;
  }
  const EFI_STATUS Status = Item == nullptr ? VariableRemove(BOOT_NEXT_VARIABLE)
                                            : GlobalVariableWrite(BOOT_NEXT_VARIABLE, VARIABLE_NV_BS_RT,
                                                                  BytesOf(static_cast<UINT16>(Item->ItemNumber)));
  if (!EFI_ERROR(Status)) {
    for (auto& Each : Items) {
      Each.Context.BootNextFlag = &Each == Item;
    }
  }
  return Status;
}

EFI_STATUS BmmApplyTimeout(BMM_STATE_RECORD& State) {
  PcdTokenSet16(PcdBootTimeout, State.BmmFakeNvData.TimeoutValue);
  return EFI_SUCCESS;
}

EFI_STATUS BmmAddBootOptionVariable(BMM_STATE_RECORD& State, TextField Description, TextField OptionalText) {
  return AddOptionVariable(BOOT_ORDER_VARIABLE, FreeBootOptionNumber(), LOAD_OPTION_ACTIVE, State.EditPath, Description,
                           OptionalText);
}

EFI_STATUS BmmAddDriverOptionVariable(BMM_STATE_RECORD& State, TextField Description, TextField OptionalText,
                                      bool Reconnect) {
  const UINT32 Attributes = LOAD_OPTION_ACTIVE | (Reconnect ? LOAD_OPTION_FORCE_RECONNECT : 0);
  return AddOptionVariable(DRIVER_ORDER_VARIABLE, FreeDriverOptionNumber(), Attributes, State.EditPath, Description,
                           OptionalText);
}

}  // namespace Halvane
