// Volumes are read in place and never written.
#include "Core/Volumes.h"

#include <Library/DebugLib.h>
#include <Library/DevicePathLib.h>
#include <Library/FirmwareVolumeLib.h>
#include <Library/ListLib.h>
#include <Library/ProtocolLib.h>
#include <Protocol/FirmwareVolume2.h>

#include "Core/Images.h"

namespace Core {
namespace {

using PROTOCOL = EFI_FIRMWARE_VOLUME2_PROTOCOL;

// Where GetNextFile has got to. The caller's key can lie at any address.
struct [[gnu::packed]] SEARCH_KEY {
  const EFI_FFS_FILE_HEADER* Last;
};

struct VOLUME {
  static constexpr UINTN SIGNATURE = Signature32("Volm");

  PROTOCOL Protocol;
  const EFI_FIRMWARE_VOLUME_HEADER* Header;
  FixedDevicePath<MEMMAP_DEVICE_PATH> Path;
  const EFI_FFS_FILE_HEADER* LastDispatched = nullptr;
  UINTN Signature = SIGNATURE;
  LIST_NODE Link{};
};

LIST_NODE mVolumes = EmptyList(mVolumes);

const EFI_FIRMWARE_VOLUME_HEADER& HeaderOf(const PROTOCOL* This) {
  return *ContainerOf(This, &VOLUME::Protocol).Header;
}

const EFI_FFS_FILE_HEADER* FindFile(const PROTOCOL* This, const EFI_GUID& Name) {
  const EFI_FFS_FILE_HEADER* File = nullptr;
  FfsFileSearch(HeaderOf(This), &Name, EFI_FV_FILETYPE_ALL, File);
  return File;
}

// Moves File on to the next one of the type; at the end it stays.
bool Advance(const EFI_FIRMWARE_VOLUME_HEADER& Header, EFI_FV_FILETYPE Type, const EFI_FFS_FILE_HEADER*& File) {
  const EFI_FFS_FILE_HEADER* Next = File;
  if (EFI_ERROR(FfsFileSearch(Header, nullptr, Type, Next))) {
    return false;
  }
  File = Next;
  return true;
}

EFI_FV_FILE_ATTRIBUTES AttributesOf(const EFI_FFS_FILE_HEADER& File) {
  return FileAttributesFromFfs(File.Attributes) | EFI_FV_FILE_ATTRIB_MEMORY_MAPPED;
}

EFI_STATUS Deliver(Bytes Data, void*& Buffer, UINTN& Size) {
  if (Buffer == nullptr) {
    Buffer = PoolAllocate(Data.size());
    if (Buffer == nullptr) {
      return EFI_OUT_OF_RESOURCES;
    }
    Size = Data.size();
  }
  const UINTN Room = std::exchange(Size, Data.size());
  CopyMem(Buffer, Data.data(), std::min(Room, Size));
  return Room < Size ? EFI_WARN_BUFFER_TOO_SMALL : EFI_SUCCESS;
}

EFI_STATUS GetVolumeAttributes(const PROTOCOL* This, UINT64* Attributes) {
  *Attributes = HeaderOf(This).Attributes | EFI_FV2_READ_STATUS;
  return EFI_SUCCESS;
}

EFI_STATUS ReadFile(const PROTOCOL* This, const EFI_GUID* Name, void** Buffer, UINTN* Size, UINT8* Type,
                    UINT32* Attributes, UINT32* Authentication) {
  if (Name == nullptr || Size == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const EFI_FFS_FILE_HEADER* File = FindFile(This, *Name);
  if (File == nullptr) {
    return EFI_NOT_FOUND;
  }
  *Type = File->Type;
  *Attributes = AttributesOf(*File);
  *Authentication = 0;
  if (Buffer == nullptr) {
    *Size = FfsFileData(*File).size();
    return EFI_SUCCESS;
  }
  return Deliver(FfsFileData(*File), *Buffer, *Size);
}

EFI_STATUS ReadSection(const PROTOCOL* This, const EFI_GUID* Name, UINT8 Type, UINTN Instance, void** Buffer,
                       UINTN* Size, UINT32* Authentication) {
  if (Name == nullptr || Buffer == nullptr || Size == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const EFI_FFS_FILE_HEADER* File = FindFile(This, *Name);
  if (File == nullptr || File->Type == EFI_FV_FILETYPE_RAW) {
    return EFI_NOT_FOUND;
  }
  const auto Data =
      Type == EFI_SECTION_ALL ? FfsFileData(*File) : FfsSectionFind(*File, EFI_SECTION_TYPE{Type}, Instance);
  *Authentication = 0;
  return Data ? Deliver(*Data, *Buffer, *Size) : EFI_NOT_FOUND;
}

EFI_STATUS GetNextFile(const PROTOCOL* This, void* Key, UINT8* Type, EFI_GUID* Name, UINT32* Attributes, UINTN* Size) {
  auto& Search = *static_cast<SEARCH_KEY*>(Key);
  const EFI_FFS_FILE_HEADER* File = Search.Last;
  if (!Advance(HeaderOf(This), EFI_FV_FILETYPE{*Type}, File)) {
    return EFI_NOT_FOUND;
  }
  Search.Last = File;
  *Type = File->Type;
  *Name = File->Name;
  *Attributes = AttributesOf(*File);
  *Size = FfsFileData(*File).size();
  return EFI_SUCCESS;
}

constexpr PROTOCOL VOLUME_PROTOCOL{
    .GetVolumeAttributes = GetVolumeAttributes,
    .SetVolumeAttributes = Unsupported,
    .ReadFile = ReadFile,
    .ReadSection = ReadSection,
    .WriteFile = Unsupported,
    .GetNextFile = GetNextFile,
    .KeySize = sizeof(SEARCH_KEY),
    .GetInfo = Unsupported,
    .SetInfo = Unsupported,
};

// Whether the driver got to run, whatever it then answered.
bool RunDriver(const VOLUME& Volume, const EFI_GUID& Name) {
  const auto Path = DevicePathAppendNodes(Volume.Path.Get(), MEDIA_FW_VOL_FILEPATH_DEVICE_PATH{.FvFileName = Name});
  EFI_HANDLE Image = nullptr;
  EFI_STATUS Status = LoadImage(false, gImageHandle, Path.get(), nullptr, 0, &Image);
  if (!EFI_ERROR(Status)) {
    Status = StartImage(Image, nullptr, nullptr);
  }
  if (EFI_ERROR(Status)) {
    DEBUG(ERRLVL_ERROR, "Driver %g failed: %r\n", &Name, Status);
  }
  return Image != nullptr;
}

}  // namespace

EFI_HANDLE AddVolume(const EFI_FIRMWARE_VOLUME_HEADER& Header) {
  const MEMMAP_DEVICE_PATH Place{.MemoryType = EfiMemoryMappedIO,
                                 .StartingAddress = AddressOf(&Header),
                                 .EndingAddress = AddressOf(&Header) + Header.FvLength - 1};
  auto Volume = PoolNew<VOLUME>(VOLUME_PROTOCOL, &Header, FixedDevicePath{Place});
  EFI_HANDLE Handle = nullptr;
  if (Volume && !EFI_ERROR(InstallProtocols(Handle, Volume->Path.Get(), &Volume->Protocol))) {
    ListInsertTail(&mVolumes, &Volume.release()->Link);
  }
  return Handle;
}

std::optional<Bytes> SectionInPlace(const PROTOCOL& Volume, const EFI_GUID& Name, EFI_SECTION_TYPE Type) {
  if (Volume.ReadSection != ReadSection) {
    return std::nullopt;
  }
  const EFI_FFS_FILE_HEADER* File = FindFile(&Volume, Name);
  if (File == nullptr || File->Type == EFI_FV_FILETYPE_RAW) {
    return std::nullopt;
  }
  return FfsSectionFind(*File, Type);
}

EFI_STATUS Dispatch() {
  bool AnyRan = false;
  for (VOLUME& Volume : RecordsOf<VOLUME>(mVolumes)) {
    while (Advance(*Volume.Header, EFI_FV_FILETYPE_DRIVER, Volume.LastDispatched)) {
      AnyRan |= RunDriver(Volume, Volume.LastDispatched->Name);
    }
  }
  return AnyRan ? EFI_SUCCESS : EFI_NOT_FOUND;
}

}  // namespace Core
