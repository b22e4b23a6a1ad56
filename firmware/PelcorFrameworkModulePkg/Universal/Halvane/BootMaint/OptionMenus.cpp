// Reading the boot and driver options, and the handles that a driver option can name, into their menus.

#include <Library/ByteReader.h>
#include <Library/GenericBdsLib/DisplayText.h>
#include <Library/GenericBdsLib/LoadOption.h>
#include <Library/ProtocolLib.h>
#include <Protocol/LoadFile.h>
#include <Protocol/SimpleFileSystem.h>

#include "Halvane/BootMaint/Library.h"
#include "Halvane/BootMaint/Options.h"

namespace Halvane {
namespace {

std::optional<UINT16> StoredBootNext() {
  const PoolBuffer Value = BdsLibReadVariable(BOOT_NEXT_VARIABLE);
  return Value.Size() == sizeof(UINT16) ? ReadAt<UINT16>(Value.View()) : std::nullopt;
}

// Classify gives the context of an option, or nothing for one that is left out.
template <typename Function>
EFI_STATUS OptionMenuBuild(EFI_HII_HANDLE HiiHandle, OPTION_MENU& Menu, TOKEN_POOL& OptionTokens,
                           TOKEN_POOL& HelpTokens, Function Classify) {
  MenuFree(Menu.Items);
  OptionNumbers Order;
  RETURN_IF_ERROR(ReadOptionOrder(Menu.OrderName, Order));
  for (const UINT16 Number : Order) {
    const StoredOption Option{OrderedOptionName(Menu.OrderName, Number)};
    const std::optional<BMM_LOAD_CTX> Context = Option ? Classify(Number, *Option) : std::nullopt;
    if (!Context) {
      continue;
    }
    MENU_LABEL Label{.DisplayString = StrClone(Option->Description),
                     .HelpText = DevicePathToDisplayText(Option->DevicePath()),
                     .DisplayStringId = TokenPoolNextId(HiiHandle, OptionTokens),
                     .HelpTextId = TokenPoolNextId(HiiHandle, HelpTokens)};
    RETURN_IF_ERROR(MenuItemCreate(Menu.Items, std::move(Label), *Context, Number));
    MenuLabelRegister(HiiHandle, Menu.Items.back().Label);
  }
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS BootOptionMenuBuild(BMM_STATE_RECORD& State) {
  const std::optional BootNext = StoredBootNext();
  const auto Classify = [&](UINT16 Number, const EFI_LOAD_OPTION& Option) -> std::optional<BMM_LOAD_CTX> {
    if ((Option.Attributes & LOAD_OPTION_ACTIVE) == 0) {
      return std::nullopt;
    }
    BMM_LOAD_CTX Context{.BootNextFlag = BootNext == Number};
    if (const auto* Legacy = NodeAs<BBS_BBS_DEVICE_PATH>(Option.DevicePath())) {
      Context.LegacyType = UINT16{Legacy->DeviceType};
    }
    return Context;
  };
  return OptionMenuBuild(State.Bmm.PackageHandle, State.BootOptionMenu, State.BootOptionTokens, State.BootHelpTokens,
                         Classify);
}

EFI_STATUS DriverOptionMenuBuild(BMM_STATE_RECORD& State) {
  return OptionMenuBuild(State.Bmm.PackageHandle, State.DriverOptionMenu, State.DriverOptionTokens,
                         State.DriverHelpTokens,
                         [](UINT16, const EFI_LOAD_OPTION&) { return std::optional{BMM_LOAD_CTX{}}; });
}

EFI_STATUS DriverHandleMenuBuild(BMM_STATE_RECORD& State) {
  MenuFree(State.DriverHandleMenu);
  for (auto [Handle, Path] : HandlesWith<EFI_DEVICE_PATH_PROTOCOL>()) {
    if (ProtocolOn<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(Handle) == nullptr &&
        ProtocolOn<EFI_LOAD_FILE_PROTOCOL>(Handle) == nullptr) {
      RETURN_IF_ERROR(MenuItemCreate(State.DriverHandleMenu, {DevicePathToDisplayText(Path)}, BMM_HANDLE_CTX{Path}));
    }
  }
  return EFI_SUCCESS;
}

void TokenPoolsRewind(BMM_STATE_RECORD& State) {
  for (TOKEN_POOL* Pool :
       {&State.BootOptionTokens, &State.BootHelpTokens, &State.DriverOptionTokens, &State.DriverHelpTokens}) {
    Pool->Rewind();
  }
}

}  // namespace Halvane
