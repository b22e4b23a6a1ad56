#include "Support/HostVolume.h"

#include <Library/ProtocolLib.h>
#include <Protocol/LoadedImage.h>

#include <list>

#include "Flash/VolumeBuilder.h"

namespace {

constexpr UINT32 FILE_ALIGNMENT = 512;

Flash::VolumeBuilder mVolume;
std::list<NativeEntry> mEntries;

EFI_STATUS Enter(EFI_HANDLE Image, EFI_SYSTEM_TABLE* /*SystemTable*/, const NativeEntry* Entry) {
  return (*Entry)(Image);
}

// Passes the entry as a third argument, in this machine's calling convention.
struct [[gnu::packed]] TRAMPOLINE {
  UINT8 LoadRdx[2] = {0x48, 0xBA};
  const NativeEntry* Entry;
  UINT8 LoadRax[2] = {0x48, 0xB8};
  decltype(&Enter) Target = Enter;
  UINT8 JumpToRax[2] = {0xFF, 0xE0};
};

struct [[gnu::packed]] IMAGE_HEADERS {
  IMAGE_DOS_HEADER Dos;
  IMAGE_NT_HEADERS64 Nt;
  IMAGE_SECTION_HEADER Code;
};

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
  const IMAGE_HEADERS Headers{
      .Dos = {.Signature = IMAGE_DOS_SIGNATURE, .PeHeaderOffset = sizeof(IMAGE_DOS_HEADER)},
      .Nt = {.Signature = IMAGE_NT_SIGNATURE,
             .FileHeader = {.Machine = IMAGE_FILE_MACHINE_X64,
                            .NumberOfSections = 1,
                            .SizeOfOptionalHeader = sizeof(IMAGE_NT_HEADERS64) - IMAGE_OPTIONAL_HEADER_OFFSET},
             .Magic = IMAGE_PE32_PLUS_MAGIC,
             .AddressOfEntryPoint = EFI_PAGE_SIZE,
             .SectionAlignment = EFI_PAGE_SIZE,
             .FileAlignment = FILE_ALIGNMENT,
             .SizeOfImage = 2 * EFI_PAGE_SIZE,
             .SizeOfHeaders = FILE_ALIGNMENT,
             .Subsystem = Subsystem,
             .NumberOfRvaAndSizes = IMAGE_NUMBER_OF_DIRECTORY_ENTRIES},
      .Code = {.Name = ".text",
               .VirtualSize = sizeof(TRAMPOLINE),
               .VirtualAddress = EFI_PAGE_SIZE,
               .SizeOfRawData = FILE_ALIGNMENT,
               .PointerToRawData = FILE_ALIGNMENT,
               .Characteristics = IMAGE_SCN_CNT_CODE},
  };
  const TRAMPOLINE Code{.Entry = &mEntries.emplace_back(std::move(Entry))};

  std::vector<UINT8> File(2 * UINTN{FILE_ALIGNMENT});
  std::ranges::copy(BytesOf(Headers), File.begin());
  std::ranges::copy(BytesOf(Code), File.begin() + FILE_ALIGNMENT);
  return File;
}
