#include "Support/HostVolume.h"

#include <Library/ProtocolLib.h>
#include <Protocol/LoadedImage.h>

#include "Flash/VolumeBuilder.h"
#include "Support/TestImage.h"

namespace {

Flash::VolumeBuilder mVolume;

}  // namespace

void WriteHostVolume() {
  std::ranges::copy(mVolume.Finish(HOST_VOLUME_SIZE), PointerTo<UINT8>(HOST_VOLUME_BASE));
}

void AddVolumeFile(const EFI_GUID& Name, EFI_FV_FILETYPE FileType, EFI_SECTION_TYPE SectionType, Bytes Data) {
  mVolume.Add({Name, FileType, Flash::Section(SectionType, Data)});
  WriteHostVolume();
}

DevicePathPtr VolumeFilePath(const EFI_GUID& Name) {
  EFI_HANDLE Volume = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(gImageHandle)->DeviceHandle;
  return DevicePathAppendNodes(DevicePathOfHandle(Volume), MEDIA_FW_VOL_FILEPATH_DEVICE_PATH{.FvFileName = Name});
}

std::vector<UINT8> NativeImage(NativeEntry Entry, UINT16 Subsystem) {
  TestImage Image{[Entry = std::move(Entry)](void* Handle, void* /*SystemTable*/) { return Entry(Handle); }};
  Image.Nt.Subsystem = Subsystem;
  return Image.Pe();
}
