// Loading, starting and unloading images.
#pragma once

#include <Uefi/Types.h>

namespace Core {

EFI_STATUS LoadImage(BOOLEAN BootPolicy, EFI_HANDLE Parent, const EFI_DEVICE_PATH_PROTOCOL* Path, const void* Source,
                     UINTN SourceSize, EFI_HANDLE* Handle);
EFI_STATUS StartImage(EFI_HANDLE Handle, UINTN* ExitDataSize, CHAR16** ExitData);
EFI_STATUS Exit(EFI_HANDLE Handle, EFI_STATUS Status, UINTN ExitDataSize, CHAR16* ExitData);
EFI_STATUS UnloadImage(EFI_HANDLE Handle);

}  // namespace Core
