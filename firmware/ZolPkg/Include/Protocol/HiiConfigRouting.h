// The UEFI HII configuration routing protocol, which converts between configuration strings and blocks of bytes.
#pragma once

#include <Uefi/Hii.h>

struct EFI_DEVICE_PATH_PROTOCOL;

// Progress points into the text that was passed in; Results, Config and AltConfigResp are the caller's to free.
struct EFI_HII_CONFIG_ROUTING_PROTOCOL {
  static constexpr EFI_GUID Guid = "587E72D7-CC50-4F79-8209-CA291FC1A10F"_guid;
  using Self = const EFI_HII_CONFIG_ROUTING_PROTOCOL;

  EFI_STATUS (*ExtractConfig)(Self* This, const CHAR16* Request, const CHAR16** Progress, CHAR16** Results);
  EFI_STATUS (*ExportConfig)(Self* This, CHAR16** Results);
  EFI_STATUS (*RouteConfig)(Self* This, const CHAR16* Configuration, const CHAR16** Progress);
  EFI_STATUS (*BlockToConfig)(Self* This, const CHAR16* ConfigRequest, const UINT8* Block, UINTN BlockSize,
                              CHAR16** Config, const CHAR16** Progress);
  EFI_STATUS (*ConfigToBlock)(Self* This, const CHAR16* ConfigResp, UINT8* Block, UINTN* BlockSize,
                              const CHAR16** Progress);
  EFI_STATUS (*GetAltConfig)(Self* This, const CHAR16* ConfigResp, const EFI_GUID* StoreGuid, const CHAR16* Name,
                             const EFI_DEVICE_PATH_PROTOCOL* DevicePath, const EFI_DEFAULT_ID* AltConfigId,
                             CHAR16** AltConfigResp);
};
