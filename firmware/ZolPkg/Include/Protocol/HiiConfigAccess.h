// The UEFI HII configuration access protocol, through which the browser reaches the driver behind a form set.
#pragma once

#include <Protocol/FormBrowser2.h>
#include <Uefi/IfrOpCodes.h>

using EFI_BROWSER_ACTION = UINTN;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_CHANGING = 0;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_CHANGED = 1;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_RETRIEVE = 2;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_FORM_OPEN = 3;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_FORM_CLOSE = 4;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_DEFAULT_STANDARD = 0x1000;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_DEFAULT_MANUFACTURING = 0x1001;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_DEFAULT_SAFE = 0x1002;

struct EFI_HII_CONFIG_ACCESS_PROTOCOL {
  static constexpr EFI_GUID Guid = "330D4706-F2A0-4E4F-A369-B66FA8D54385"_guid;
  using Self = const EFI_HII_CONFIG_ACCESS_PROTOCOL;

  EFI_STATUS (*ExtractConfig)(Self* This, const CHAR16* Request, const CHAR16** Progress, CHAR16** Results);
  EFI_STATUS (*RouteConfig)(Self* This, const CHAR16* Configuration, const CHAR16** Progress);
  EFI_STATUS (*Callback)(Self* This, EFI_BROWSER_ACTION Action, EFI_QUESTION_ID QuestionId, UINT8 Type,
                         EFI_IFR_TYPE_VALUE* Value, EFI_BROWSER_ACTION_REQUEST* ActionRequest);
};
