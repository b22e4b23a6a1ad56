// For these two formats the handle of a volume or a file is the address of its header.
#include "Pei/FwVol/VolumePpi.h"

#include <Library/DebugLib.h>
#include <Library/FirmwareVolumeLib.h>
#include <Library/ListLib.h>

#include "Pei/FwVol/FwVol.h"
#include "Pei/FwVol/SectionSearch.h"
#include "Pei/Security/Security.h"

namespace Ostrel {
namespace {

struct FV_PPI_INSTANCE {
  static constexpr UINTN SIGNATURE = Signature32("PFWV");

  UINTN Signature;
  bool Ffs3Volume;
  EFI_PEI_FIRMWARE_VOLUME_PPI Ppi;
};

bool ReadsFfs3(const EFI_PEI_FIRMWARE_VOLUME_PPI* This) {
  return ContainerOf(This, &FV_PPI_INSTANCE::Ppi).Ffs3Volume;
}

const EFI_FIRMWARE_VOLUME_HEADER& VolumeAt(EFI_PEI_FV_HANDLE FvHandle) {
  return *static_cast<const EFI_FIRMWARE_VOLUME_HEADER*>(FvHandle);
}

const EFI_FFS_FILE_HEADER& FileAt(EFI_PEI_FILE_HANDLE FileHandle) {
  return *static_cast<const EFI_FFS_FILE_HEADER*>(FileHandle);
}

bool FormatAllows(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, const EFI_FFS_FILE_HEADER& File) {
  if (!ReadsFfs3(This) && FfsFileIsLarge(File)) {
    LargeFileComplain(File);
    return false;
  }
  return true;
}

EFI_STATUS FvPpiProcessVolume(const EFI_PEI_FIRMWARE_VOLUME_PPI* /*This*/, const void* Buffer, UINTN /*BufferSize*/,
                              EFI_PEI_FV_HANDLE* FvHandle) {
  ASSERT(FvHandle != nullptr);
  if (Buffer == nullptr) {
    return EFI_VOLUME_CORRUPTED;
  }
  *FvHandle = Buffer;
  if (EFI_ERROR(VerifyVolume(Buffer))) {
    DEBUG(ERRLVL_ERROR, "Fail to verify FV which address is 0x%11p", Buffer);
    return EFI_VOLUME_CORRUPTED;
  }
  return EFI_SUCCESS;
}

EFI_STATUS FvPpiFindFileByType(const EFI_PEI_FIRMWARE_VOLUME_PPI* /*This*/, EFI_FV_FILETYPE SearchType,
                               EFI_PEI_FV_HANDLE FvHandle, EFI_PEI_FILE_HANDLE* FileHandle) {
  return FileHandleSearch(FvHandle, nullptr, SearchType, FileHandle);
}

// Without a volume in *FvHandle it searches them all, and tells in which the file was.
EFI_STATUS FvPpiFindFileByName(const EFI_PEI_FIRMWARE_VOLUME_PPI* /*This*/, const EFI_GUID* FileName,
                               EFI_PEI_FV_HANDLE* FvHandle, EFI_PEI_FILE_HANDLE* FileHandle) {
  if (FileName == nullptr || FvHandle == nullptr || FileHandle == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *FileHandle = nullptr;
  if (*FvHandle != nullptr) {
    return FileHandleSearch(*FvHandle, FileName, EFI_FV_FILETYPE_ALL, FileHandle);
  }
  for (const VOLUME_RECORD& Volume : CurrentInstance().KnownVolumes()) {
    if (Volume.VolumePpi != nullptr &&
        !EFI_ERROR(FileHandleSearch(Volume.Handle, FileName, EFI_FV_FILETYPE_ALL, FileHandle))) {
      *FvHandle = Volume.Handle;
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS FvPpiGetFileInfo(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, EFI_PEI_FILE_HANDLE FileHandle,
                            EFI_FV_FILE_INFO* FileInfo) {
  const VOLUME_RECORD* Volume = VolumeOfFile(FileHandle);
  if (Volume == nullptr || FileInfo == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const EFI_FFS_FILE_HEADER& File = FileAt(FileHandle);
  if (!FfsFileIsValid(*Volume->Header, File) || !FormatAllows(This, File)) {
    return EFI_INVALID_PARAMETER;
  }

  const bool MemoryMapped = (Volume->Header->Attributes & EFI_FVB2_MEMORY_MAPPED) != 0;
  const Bytes Data = FfsFileData(File);
  *FileInfo = {
      .FileName = File.Name,
      .FileType = File.Type,
      .FileAttributes = FileAttributesFromFfs(File.Attributes) | (MemoryMapped ? EFI_FV_FILE_ATTRIB_MEMORY_MAPPED : 0),
      .Buffer = Data.data(),
      .BufferSize = static_cast<UINT32>(Data.size()),
  };
  return EFI_SUCCESS;
}

EFI_STATUS FvPpiGetVolumeInfo(const EFI_PEI_FIRMWARE_VOLUME_PPI* /*This*/, EFI_PEI_FV_HANDLE FvHandle,
                              EFI_FV_INFO* VolumeInfo) {
  if (FvHandle == nullptr || VolumeInfo == nullptr || VolumeAt(FvHandle).Signature != EFI_FVH_SIGNATURE) {
    return EFI_INVALID_PARAMETER;
  }
  const EFI_FIRMWARE_VOLUME_HEADER& Volume = VolumeAt(FvHandle);
  const EFI_FIRMWARE_VOLUME_EXT_HEADER* Extension = VolumeExtHeader(Volume);
  *VolumeInfo = {
      .FvAttributes = Volume.Attributes,
      .FvFormat = Volume.FileSystemGuid,
      .FvName = Extension != nullptr ? Extension->FvName : ZERO_GUID,
      .FvStart = FvHandle,
      .FvSize = Volume.FvLength,
  };
  return EFI_SUCCESS;
}

// A module may also use this PPI on a volume that it never announced. Nothing is known about that one's end.
EFI_STATUS FvPpiFindSectionByType(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, EFI_SECTION_TYPE SectionType,
                                  EFI_PEI_FILE_HANDLE FileHandle, const void** SectionData) {
  const EFI_FFS_FILE_HEADER& File = FileAt(FileHandle);
  const VOLUME_RECORD* Volume = VolumeOfFile(FileHandle);
  const bool SizeIsSound = Volume != nullptr ? FfsFileFits(*Volume->Header, File) : FfsFileSizeIsPossible(File);
  if (!SizeIsSound || !FormatAllows(This, File)) {
    return EFI_NOT_FOUND;
  }
  return SectionSearch(CurrentInstance().SectionCache, SectionType, FfsFileData(File), *SectionData, ReadsFfs3(This));
}

constexpr EFI_PEI_FIRMWARE_VOLUME_PPI MEMBERS{
    .ProcessVolume = FvPpiProcessVolume,
    .FindFileByType = FvPpiFindFileByType,
    .FindFileByName = FvPpiFindFileByName,
    .GetFileInfo = FvPpiGetFileInfo,
    .GetVolumeInfo = FvPpiGetVolumeInfo,
    .FindSectionByType = FvPpiFindSectionByType,
};
constexpr FV_PPI_INSTANCE FFS2_INSTANCE{FV_PPI_INSTANCE::SIGNATURE, false, MEMBERS};
constexpr FV_PPI_INSTANCE FFS3_INSTANCE{FV_PPI_INSTANCE::SIGNATURE, true, MEMBERS};

}  // namespace

constinit const EFI_PEI_PPI_DESCRIPTOR VOLUME_PPI_DESCRIPTORS[2]{
    {LAST_PPI, &EFI_FIRMWARE_FILE_SYSTEM2_GUID, &FFS2_INSTANCE.Ppi},
    {LAST_PPI, &EFI_FIRMWARE_FILE_SYSTEM3_GUID, &FFS3_INSTANCE.Ppi},
};

EFI_STATUS FileHandleSearch(EFI_PEI_FV_HANDLE FvHandle, const EFI_GUID* FileName, EFI_FV_FILETYPE SearchType,
                            EFI_PEI_FILE_HANDLE* FileHandle) {
  const auto* File = static_cast<const EFI_FFS_FILE_HEADER*>(*FileHandle);
  const EFI_STATUS Status = FfsFileSearch(VolumeAt(FvHandle), FileName, SearchType, File);
  *FileHandle = File;
  return Status;
}

}  // namespace Ostrel
