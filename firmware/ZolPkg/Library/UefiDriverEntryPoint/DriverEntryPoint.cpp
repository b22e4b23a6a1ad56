// The entry and the unload function of every driver image.
#include <Library/DebugLib.h>
#include <Library/DriverEntryPoint.h>
#include <Library/ServiceTables.h>
#include <Protocol/LoadedImage.h>

const DRIVER_IMAGE* gDriverImage;

namespace {

void RunAll(std::span<const EFI_IMAGE_ENTRY_POINT> Routines, EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  for (const EFI_IMAGE_ENTRY_POINT Routine : Routines) {
    ASSERT_EFI_ERROR(Routine(ImageHandle, SystemTable));
  }
}

void HookUnload(EFI_HANDLE ImageHandle) {
  void* LoadedImage = nullptr;
  ASSERT_EFI_ERROR(gBS->HandleProtocol(ImageHandle, &EFI_LOADED_IMAGE_PROTOCOL::Guid, &LoadedImage));
  static_cast<EFI_LOADED_IMAGE_PROTOCOL*>(LoadedImage)->Unload = DriverUnloadDispatch;
}

}  // namespace

EFI_STATUS DriverImageEntry(const DRIVER_IMAGE& Image, EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  if (PcdRequiredSystemTableRevision != 0 && SystemTable->Hdr.Revision < PcdRequiredSystemTableRevision) {
    return EFI_INCOMPATIBLE_VERSION;
  }

  gDriverImage = &Image;
  RunAll(Image.Constructors, ImageHandle, SystemTable);
  if (Image.DriverUnloadHandlerCount() != 0) {
    HookUnload(ImageHandle);
  }

  const EFI_STATUS Status = Image.Entry(ImageHandle, SystemTable);
  if (EFI_ERROR(Status)) {
    RunAll(Image.Destructors, ImageHandle, SystemTable);
  }
  return Status;
}

EFI_STATUS DriverUnloadDispatch(EFI_HANDLE ImageHandle) {
  for (const UNLOAD_HANDLER Handler : gDriverImage->UnloadHandlers) {
    RETURN_IF_ERROR(Handler(ImageHandle));
  }
  RunAll(gDriverImage->Destructors, ImageHandle, gST);
  return EFI_SUCCESS;
}
