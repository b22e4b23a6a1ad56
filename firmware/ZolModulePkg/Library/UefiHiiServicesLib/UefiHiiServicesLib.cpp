// Locates the HII protocols when a driver starts.
#include <Library/DebugLib.h>
#include <Library/HiiServicesLib.h>
#include <Library/ServiceTables.h>

EFI_HII_STRING_PROTOCOL* gHiiStringProtocol;
EFI_HII_DATABASE_PROTOCOL* gHiiDatabaseProtocol;
EFI_HII_CONFIG_ROUTING_PROTOCOL* gHiiRoutingProtocol;
EFI_HII_FONT_PROTOCOL* gHiiFontProtocol;
EFI_HII_IMAGE_PROTOCOL* gHiiImageProtocol;

namespace {

template <typename Protocol>
EFI_STATUS Locate(Protocol*& Interface) {
  return gBS->LocateProtocol(&Protocol::Guid, nullptr, reinterpret_cast<void**>(&Interface));
}

}  // namespace

EFI_STATUS HiiServicesInit(EFI_HANDLE /*ImageHandle*/, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  ASSERT_EFI_ERROR(Locate(gHiiStringProtocol));
  ASSERT_EFI_ERROR(Locate(gHiiDatabaseProtocol));
  ASSERT_EFI_ERROR(Locate(gHiiRoutingProtocol));
  Locate(gHiiFontProtocol);
  Locate(gHiiImageProtocol);
  return EFI_SUCCESS;
}
