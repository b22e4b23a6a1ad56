// The UEFI form browser protocol, which shows form sets and lets their drivers reach the values being edited.
#pragma once

#include <Uefi/Hii.h>

struct EFI_SCREEN_DESCRIPTOR {
  UINTN LeftColumn;
  UINTN RightColumn;
  UINTN TopRow;
  UINTN BottomRow;
};

using EFI_BROWSER_ACTION_REQUEST = UINTN;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_NONE = 0;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_RESET = 1;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_SUBMIT = 2;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_EXIT = 3;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT = 4;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT = 5;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_FORM_APPLY = 6;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD = 7;

struct EFI_FORM_BROWSER2_PROTOCOL {
  static constexpr EFI_GUID Guid = "B9D4C360-BCFB-4F9B-9298-53C136982258"_guid;
  using Self = const EFI_FORM_BROWSER2_PROTOCOL;

  EFI_STATUS (*SendForm)(Self* This, const EFI_HII_HANDLE* Handles, UINTN HandleCount, const EFI_GUID* FormSetGuid,
                         EFI_FORM_ID FormId, const EFI_SCREEN_DESCRIPTOR* ScreenDimensions,
                         EFI_BROWSER_ACTION_REQUEST* ActionRequest);
  EFI_STATUS (*BrowserCallback)(Self* This, UINTN* ResultsDataSize, CHAR16* ResultsData, BOOLEAN RetrieveData,
                                const EFI_GUID* VariableGuid, const CHAR16* VariableName);
};
