// The UEFI HII image protocol, and the drawing target that it shares with the font protocol.
#pragma once

#include <Protocol/GraphicsOutput.h>
#include <Uefi/Hii.h>

struct EFI_IMAGE_INPUT {
  UINT32 Flags;
  UINT16 Width;
  UINT16 Height;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* Bitmap;
};

struct EFI_IMAGE_OUTPUT {
  UINT16 Width;
  UINT16 Height;
  union {
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL* Bitmap;
    EFI_GRAPHICS_OUTPUT_PROTOCOL* Screen;  // when drawing directly to the screen
  } Image;
};
static_assert(sizeof(EFI_IMAGE_OUTPUT) == 16);

struct EFI_HII_IMAGE_PROTOCOL {
  static constexpr EFI_GUID Guid = "31A6406A-6BDF-4E46-B2A2-EBAA89C40920"_guid;
  using Self = const EFI_HII_IMAGE_PROTOCOL;

  EFI_STATUS (*NewImage)(Self* This, EFI_HII_HANDLE PackageList, EFI_IMAGE_ID* ImageId, const EFI_IMAGE_INPUT* Image);
  EFI_STATUS (*GetImage)(Self* This, EFI_HII_HANDLE PackageList, EFI_IMAGE_ID ImageId, EFI_IMAGE_INPUT* Image);
  EFI_STATUS (*SetImage)(Self* This, EFI_HII_HANDLE PackageList, EFI_IMAGE_ID ImageId, const EFI_IMAGE_INPUT* Image);
  EFI_STATUS (*DrawImage)(Self* This, UINT32 Flags, const EFI_IMAGE_INPUT* Image, EFI_IMAGE_OUTPUT** Blt, UINTN BltX,
                          UINTN BltY);
  EFI_STATUS (*DrawImageId)(Self* This, UINT32 Flags, EFI_HII_HANDLE PackageList, EFI_IMAGE_ID ImageId,
                            EFI_IMAGE_OUTPUT** Blt, UINTN BltX, UINTN BltY);
};
