// The interfaces that Install publishes.
#pragma once

#include <Protocol/HiiConfigRouting.h>
#include <Protocol/HiiDatabase.h>
#include <Protocol/HiiString.h>

namespace Hii {

extern const EFI_HII_DATABASE_PROTOCOL gDatabase;
extern const EFI_HII_STRING_PROTOCOL gStrings;
extern const EFI_HII_CONFIG_ROUTING_PROTOCOL gRouting;

}  // namespace Hii
