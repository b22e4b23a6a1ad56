// Sections of firmware files, through the firmware volume protocol.
#include <Library/DebugLib.h>
#include <Library/DxeServicesLib.h>
#include <Library/ProtocolLib.h>
#include <Pi/FirmwareVolume.h>
#include <Protocol/FirmwareVolume2.h>
#include <Protocol/LoadedImage.h>

EFI_HANDLE ImageDeviceHandleGet(EFI_HANDLE ImageHandle) {
  ASSERT(ImageHandle != nullptr);
  void* LoadedImage = nullptr;
  ASSERT_EFI_ERROR(gBS->HandleProtocol(ImageHandle, &EFI_LOADED_IMAGE_PROTOCOL::Guid, &LoadedImage));
  return static_cast<EFI_LOADED_IMAGE_PROTOCOL*>(LoadedImage)->DeviceHandle;
}

EFI_STATUS FvSectionRead(EFI_HANDLE FvHandle, const EFI_GUID* NameGuid, UINT8 SectionType, UINTN SectionInstance,
                         void** Buffer, UINTN* Size) {
  ASSERT(NameGuid != nullptr);
  ASSERT(Buffer != nullptr);
  ASSERT(Size != nullptr);
  ASSERT(FvHandle != nullptr);

  const auto* Volume = ProtocolOn<EFI_FIRMWARE_VOLUME2_PROTOCOL>(FvHandle);
  if (Volume == nullptr) {
    return EFI_NOT_FOUND;
  }

  const auto Read = [&](UINT8 Type) {
    *Buffer = nullptr;
    *Size = 0;
    UINT32 AuthenticationStatus = 0;
    return Volume->ReadSection(Volume, NameGuid, Type, SectionInstance, Buffer, Size, &AuthenticationStatus);
  };
  const EFI_STATUS Status = Read(SectionType);
  return EFI_ERROR(Status) && SectionType == EFI_SECTION_TE ? Read(EFI_SECTION_PE32) : Status;
}

EFI_STATUS AnyFvSectionRead(const EFI_GUID* NameGuid, UINT8 SectionType, UINTN SectionInstance, void** Buffer,
                            UINTN* Size) {
  const auto Holds = [&](EFI_HANDLE Volume) {
    return !EFI_ERROR(FvSectionRead(Volume, NameGuid, SectionType, SectionInstance, Buffer, Size));
  };

  EFI_HANDLE OwnVolume = ImageDeviceHandleGet(gImageHandle);
  if (Holds(OwnVolume)) {
    return EFI_SUCCESS;
  }

  const HandleList Volumes{EFI_FIRMWARE_VOLUME2_PROTOCOL::Guid};
  RETURN_IF_ERROR(Volumes.Status());
  const bool Found =
      std::ranges::any_of(Volumes, [&](EFI_HANDLE Volume) { return Volume != OwnVolume && Holds(Volume); });
  return Found ? EFI_SUCCESS : EFI_NOT_FOUND;
}
