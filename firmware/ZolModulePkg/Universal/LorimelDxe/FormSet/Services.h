// The HII protocols that the browser works with, located once at its entry.
#pragma once

#include <Protocol/HiiConfigRouting.h>
#include <Protocol/HiiDatabase.h>
#include <Protocol/HiiString.h>

namespace Lorimel {

inline const EFI_HII_DATABASE_PROTOCOL* gBrowserHiiDatabase = nullptr;
inline const EFI_HII_STRING_PROTOCOL* gBrowserHiiString = nullptr;
inline const EFI_HII_CONFIG_ROUTING_PROTOCOL* gBrowserConfigRouting = nullptr;

}  // namespace Lorimel
