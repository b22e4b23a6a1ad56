// The HII protocols, located once when a driver starts.
#pragma once

#include <Protocol/HiiConfigRouting.h>
#include <Protocol/HiiDatabase.h>
#include <Protocol/HiiFont.h>
#include <Protocol/HiiImage.h>
#include <Protocol/HiiString.h>
#include <Uefi/SystemTable.h>

extern EFI_HII_STRING_PROTOCOL* gHiiStringProtocol;
extern EFI_HII_DATABASE_PROTOCOL* gHiiDatabaseProtocol;
extern EFI_HII_CONFIG_ROUTING_PROTOCOL* gHiiRoutingProtocol;

// Null when the platform has none.
extern EFI_HII_FONT_PROTOCOL* gHiiFontProtocol;
extern EFI_HII_IMAGE_PROTOCOL* gHiiImageProtocol;

EFI_STATUS HiiServicesInit(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable);
