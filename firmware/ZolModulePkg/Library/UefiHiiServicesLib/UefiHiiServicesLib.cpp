// Locates the HII protocols when a driver starts.
#include <Library/DebugLib.h>
#include <Library/HiiServicesLib.h>
#include <Library/ProtocolLib.h>

EFI_HII_STRING_PROTOCOL* gHiiStringProtocol;
EFI_HII_DATABASE_PROTOCOL* gHiiDatabaseProtocol;
EFI_HII_CONFIG_ROUTING_PROTOCOL* gHiiRoutingProtocol;
EFI_HII_FONT_PROTOCOL* gHiiFontProtocol;
EFI_HII_IMAGE_PROTOCOL* gHiiImageProtocol;

EFI_STATUS HiiServicesInit(EFI_HANDLE /*ImageHandle*/, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  ASSERT_EFI_ERROR(LocateProtocol(gHiiStringProtocol));
  ASSERT_EFI_ERROR(LocateProtocol(gHiiDatabaseProtocol));
  ASSERT_EFI_ERROR(LocateProtocol(gHiiRoutingProtocol));
  LocateProtocol(gHiiFontProtocol);
  LocateProtocol(gHiiImageProtocol);
  return EFI_SUCCESS;
}
