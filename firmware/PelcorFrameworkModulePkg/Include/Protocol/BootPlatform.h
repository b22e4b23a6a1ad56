// What a platform may add to the boot flow under Quarvel's own GUIDs: two files of the firmware volume and three
// protocols. Each of them is optional.
#pragma once

#include <Base.h>

struct EFI_GRAPHICS_OUTPUT_BLT_PIXEL;

// An application that is offered as the boot option "EFI Internal Shell".
inline constexpr EFI_GUID SHELL_APP_FILE_GUID = "CEA57E68-809D-4F7B-9E84-025A57159CBE"_guid;

// A file whose raw section is the BMP image that is shown during start-up.
inline constexpr EFI_GUID LOGO_IMAGE_FILE_GUID = "60295978-AE27-40F6-BF2E-5B7051D868F9"_guid;

// Saves what a resume from the ACPI S3 state needs. Called before every boot attempt.
struct ACPI_S3_PREPARE_PROTOCOL {
  static constexpr EFI_GUID Guid = "44923222-25B1-43B8-8C0F-8B80CCD7E912"_guid;

  EFI_STATUS (*PrepareForS3)(ACPI_S3_PREPARE_PROTOCOL* This, void* Reserved);
};

// Learns which part of the screen shows a logo. No pixels and an empty area mean that the logo is gone.
struct BOOT_LOGO_AREA_PROTOCOL {
  static constexpr EFI_GUID Guid = "364040B5-4412-4F4D-9C5D-A1184B940EB2"_guid;

  EFI_STATUS (*ReportLogoArea)(BOOT_LOGO_AREA_PROTOCOL* This, const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* Pixels, UINTN X,
                               UINTN Y, UINTN Width, UINTN Height);
};

inline constexpr UINT32 BADGE_FORMAT_BMP = 0;

enum class BADGE_PLACEMENT : UINT32 {
  LeftTop,
  CentreTop,
  RightTop,
  CentreRight,
  RightBottom,
  CentreBottom,
  LeftBottom,
  CentreLeft,
  Centre,
  QuietLayout,
};

// Offers images in place of the logo file.
struct BADGING_IMAGE_PROTOCOL {
  static constexpr EFI_GUID Guid = "D9B40BFA-D9EA-4353-BDC5-7622AF659A9E"_guid;

  // Gives image number *Instance and moves *Instance on; fails after the last one. The caller frees the image data.
  EFI_STATUS (*FetchBadgingImage)(BADGING_IMAGE_PROTOCOL* This, UINT32* Instance, UINT32* Format, UINT8** ImageData,
                                  UINTN* ImageSize, BADGE_PLACEMENT* Attribute, UINTN* CoordinateX, UINTN* CoordinateY);
};
