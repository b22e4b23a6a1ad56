// Finding a form set in the HII database and turning it into records.
#pragma once

#include "LorimelDxe/FormSet/Records.h"

namespace Lorimel {

inline constexpr UINTN FORMSET_KIND_PLATFORM_SETUP = 0x01;  // has the footer box
inline constexpr UINTN FORMSET_KIND_FRONT_PAGE = 0x02;      // has banners for a title, and Esc does not leave it

// How the form set that was loaded for showing is to be shown.
inline UINTN gFormSetKindBits = 0;
inline bool gHotKeysEnabled = false;
inline EFI_HII_HANDLE gBannerHiiHandle = nullptr;  // holds the strings of gBannerData

// Copies the IFR from the first matching FORM_SET opcode to the end of its package. FormSetGuid names a form set or a
// class, or is zero for any, and receives the GUID of the form set found. Lengths that do not fit their containers give
// invalid-parameter.
EFI_STATUS FormSetIfrFind(EFI_HII_HANDLE HiiHandle, EFI_GUID& FormSetGuid, PoolBuffer& Data);

// Finds and parses a form set; its values are not loaded yet. UpdateGlobals sets the three globals above.
EFI_STATUS FormSetLoad(EFI_HII_HANDLE HiiHandle, EFI_GUID& FormSetGuid, FormSetPtr& FormSet, bool UpdateGlobals);

// Appends the handles of every package list in the HII database.
EFI_STATUS AllHiiHandles(PoolVector<EFI_HII_HANDLE>& HiiHandles);

// The first package list that the driver registered, or null. Fails only when the pool has run out.
EFI_STATUS HiiHandleOfDriver(EFI_HANDLE DriverHandle, EFI_HII_HANDLE& HiiHandle);

// The device path that a string of the package list spells in hexadecimal digits. Not-found unless they make a whole
// path, and out-of-resources when the pool has run out.
EFI_STATUS DevicePathOfString(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID PathString, PoolBuffer& Path);

}  // namespace Lorimel
