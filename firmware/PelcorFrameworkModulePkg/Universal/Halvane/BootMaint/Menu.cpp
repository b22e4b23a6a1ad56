// The strings of the menus.

#include "Halvane/BootMaint/Menu.h"

#include <Library/DebugLib.h>
#include <Library/HiiLib.h>

namespace Halvane {

void MenuLabelRegister(EFI_HII_HANDLE HiiHandle, MENU_LABEL& Label) {
  Label.DisplayStringId = HiiStringSet(HiiHandle, Label.DisplayStringId, Label.DisplayString.get());
  Label.HelpTextId =
      Label.HelpText ? HiiStringSet(HiiHandle, Label.HelpTextId, Label.HelpText.get()) : Label.DisplayStringId;
}

EFI_STRING_ID TokenPoolNextId(EFI_HII_HANDLE HiiHandle, TOKEN_POOL& Pool) {
  if (Pool.Next == Pool.Tokens.size()) {
    const EFI_STRING_ID Token = HiiStringSet(HiiHandle, 0, u" ");
    const bool Kept = Pool.Tokens.Append(Token);
    ASSERT(Token != 0 && Kept);
  }
  return Pool.Tokens[Pool.Next++];
}

}  // namespace Halvane
