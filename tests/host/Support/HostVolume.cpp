#include "Support/HostVolume.h"

#include <Library/FirmwareVolumeLib.h>
#include <Library/ProtocolLib.h>
#include <Protocol/LoadedImage.h>

#include <list>

namespace {

constexpr UINT32 FILE_ALIGNMENT = 512;

UINT64 mUsed;
std::list<NativeEntry> mEntries;

void Append(Bytes Data) {
  std::ranges::copy(Data, PointerTo<UINT8>(HOST_VOLUME_BASE + mUsed));
  mUsed += Data.size();
}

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

void FormatHostVolume() {
  mUsed = sizeof(EFI_FIRMWARE_VOLUME_HEADER) + sizeof(EFI_FV_BLOCK_MAP_ENTRY);
  *PointerTo<EFI_FIRMWARE_VOLUME_HEADER>(HOST_VOLUME_BASE) = {.FileSystemGuid = EFI_FIRMWARE_FILE_SYSTEM2_GUID,
                                                              .FvLength = HOST_VOLUME_SIZE,
                                                              .Signature = EFI_FVH_SIGNATURE,
                                                              .HeaderLength = static_cast<UINT16>(mUsed),
                                                              .Revision = EFI_FVH_REVISION};
}

void AddVolumeFile(const EFI_GUID& Name, EFI_FV_FILETYPE FileType, EFI_SECTION_TYPE SectionType, Bytes Data) {
  const EFI_COMMON_SECTION_HEADER Section{static_cast<UINT32>(sizeof(Section) + Data.size()), SectionType};
  EFI_FFS_FILE_HEADER File{Name,
                           0,
                           FFS_FIXED_CHECKSUM,
                           FileType,
                           0,
                           static_cast<UINT32>(sizeof(File) + Section.Size),
                           EFI_FILE_HEADER_CONSTRUCTION | EFI_FILE_HEADER_VALID | EFI_FILE_DATA_VALID};
  File.HeaderChecksum = -FfsHeaderSum(File);
  mUsed = AlignUp(mUsed, FFS_FILE_ALIGNMENT);
  Append(BytesOf(File));
  Append(BytesOf(Section));
  Append(Data);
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
