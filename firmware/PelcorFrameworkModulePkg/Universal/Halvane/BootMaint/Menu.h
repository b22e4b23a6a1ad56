// The menus behind the pages: what a page lists, and what it has to know of each thing to act on it.
#pragma once

#include <Library/DevicePathLib.h>
#include <Uefi/Hii.h>

#include <optional>

namespace Halvane {

// What the user reads of an item. The ids are 0 until the texts are in a package list.
struct MENU_LABEL {
  PoolString DisplayString{};
  PoolString HelpText{};  // Without one, the display string serves as help.
  EFI_STRING_ID DisplayStringId = 0;
  EFI_STRING_ID HelpTextId = 0;
};

template <typename ContextKind>
struct BMM_MENU_ITEM {
  MENU_LABEL Label{};
  UINTN ItemNumber = 0;  // the number of a load option, or the ACPI UID of a COM port
  ContextKind Context{};
};

template <typename ContextKind>
using BMM_MENU = PoolVector<BMM_MENU_ITEM<ContextKind>>;

// A Boot#### or Driver#### option.
struct BMM_LOAD_CTX {
  bool BootNextFlag = false;
  bool DeleteFlag = false;
  std::optional<UINT16> LegacyType{};  // the BBS device type of a legacy option
};

// A console device other than a terminal on a COM port.
struct BMM_CONSOLE_CTX {
  bool ActiveFlag = false;
  DevicePathPtr DevicePath{};
};

// The line settings are encoded as in a UART node.
struct COM_ATTRIBUTES {
  UINT64 BaudValue = 0;
  UINT8 DataBitsValue = 0;
  UINT8 ParityValue = 0;
  UINT8 StopBitsValue = 0;
  UINT8 HardwareFlowFlag = 0;
  UINT8 TerminalType = 0;  // a row of TerminalTypeGuid
};

// A terminal on a COM port as each console's variable holds it. Consoles may disagree on the port's settings.
struct HELD_TERMINALS {
  DevicePathPtr ConIn{};
  DevicePathPtr ConOut{};
  DevicePathPtr ErrOut{};
};

// A COM port, and the consoles that a terminal on it belongs to.
struct BMM_TERMINAL_CTX {
  COM_ATTRIBUTES Attributes{};
  bool ConInFlag = false;
  bool ConOutFlag = false;
  bool ErrOutFlag = false;
  DevicePathPtr PortPath{};  // without a terminal node
  HELD_TERMINALS Held{};     // written back as they are until the port's own settings are committed
};

// Something in the file explorer: a volume, a directory, a file, or a device that loads its own boot file.
struct BMM_FILE_CTX {
  EFI_HANDLE DeviceHandle = nullptr;
  DevicePathPtr FileDevicePath{};
  PoolString PathName{};
  bool DirectoryFlag = false;
  bool LegacyBootFlag = false;
};

// A device that a driver option can name. The path is the handle's own.
struct BMM_HANDLE_CTX {
  const EFI_DEVICE_PATH_PROTOCOL* TargetPath = nullptr;
};

// A device of the legacy BIOS.
struct BMM_LEGACY_DEV_CTX {
  UINT8 TableIndex = 0;
};

// Puts the texts into the package list, under the ids that the label has or else under new ones.
void MenuLabelRegister(EFI_HII_HANDLE HiiHandle, MENU_LABEL& Label);

template <typename ContextKind>
void BmmMenuStringsRegister(EFI_HII_HANDLE HiiHandle, BMM_MENU<ContextKind>& Menu) {
  for (BMM_MENU_ITEM<ContextKind>& Item : Menu) {
    MenuLabelRegister(HiiHandle, Item.Label);
  }
}

// At the end of the menu. A label without a display string is one for which memory ran out.
template <typename ContextKind>
EFI_STATUS MenuItemCreate(BMM_MENU<ContextKind>& Menu, MENU_LABEL Label, ContextKind Context, UINTN ItemNumber = 0) {
  const bool Added = Label.DisplayString && Menu.Append({std::move(Label), ItemNumber, std::move(Context)});
  return Added ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

// Null behind the last item.
template <typename ContextKind>
BMM_MENU_ITEM<ContextKind>* MenuItemAt(BMM_MENU<ContextKind>& Menu, UINTN Position) {
  return Position < Menu.size() ? &Menu[Position] : nullptr;
}

template <typename ContextKind>
void MenuFree(BMM_MENU<ContextKind>& Menu) {
  Menu.Truncate(0);
}

// String ids that are used again in the next showing of a form set, since a package list never gives one back.
struct TOKEN_POOL {
  PoolVector<EFI_STRING_ID> Tokens{};
  UINTN Next = 0;

  // The first id is handed out only once.
  void Rewind() { Next = std::min<UINTN>(Tokens.size(), 1); }
};

EFI_STRING_ID TokenPoolNextId(EFI_HII_HANDLE HiiHandle, TOKEN_POOL& Pool);

}  // namespace Halvane
