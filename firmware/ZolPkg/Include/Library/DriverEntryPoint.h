// How a driver image starts: its library constructors in their order, then its own entry function.
#pragma once

#include <Uefi/SystemTable.h>

// Zero accepts every system table.
inline FIXED UINT32 PcdRequiredSystemTableRevision = 0;

using UNLOAD_HANDLER = EFI_STATUS (*)(EFI_HANDLE ImageHandle);

// What tells one driver image from another. Each image defines a constant one, and its Image.cpp binds it to the
// entry point of the executable.
struct DRIVER_IMAGE {
  EFI_GUID CallerId{};  // Signs the image's status codes.
  std::span<const EFI_IMAGE_ENTRY_POINT> Constructors{};
  EFI_IMAGE_ENTRY_POINT Entry = nullptr;
  std::span<const UNLOAD_HANDLER> UnloadHandlers{};
  std::span<const EFI_IMAGE_ENTRY_POINT> Destructors{};

  [[nodiscard]] constexpr UINTN DriverUnloadHandlerCount() const { return UnloadHandlers.size(); }
};

// The image that was entered; null before that.
extern const DRIVER_IMAGE* gDriverImage;

EFI_STATUS DriverImageEntry(const DRIVER_IMAGE& Image, EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable);

// The unload function of an image that has unload handlers. The destructors run only when all of those succeed.
EFI_STATUS DriverUnloadDispatch(EFI_HANDLE ImageHandle);
