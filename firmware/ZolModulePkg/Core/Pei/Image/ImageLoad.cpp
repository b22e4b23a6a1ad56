// The foundation's load-file PPI. Images run in place at first, and from their own pages once there is memory.
#include "Pei/Image/ImageLoad.h"

#include <Library/BaseMemoryLib.h>
#include <Library/CpuLib.h>
#include <Library/DebugLib.h>
#include <Library/FirmwareVolumeLib.h>
#include <Library/PeCoffLib.h>
#include <Library/PeiMemoryAllocationLib.h>
#include <Library/PeiServicesLib.h>
#include <Ppi/LoadFile.h>

#include "Pei/Image/FixedAddress.h"

namespace Ostrel {
namespace {

constexpr UINTN MAX_BASE_NAME_LENGTH = 508;

// Once images are copied, the loop that copies them runs from memory too: fetching it from a flash would be slow.
// Either way the context keeps every read inside the image's section.
void SelectImageReadFunction(FOUNDATION_INSTANCE& Instance, PE_IMAGE_CONTEXT& ImageContext) {
  if (!Instance.LoadsImagesIntoMemory()) {
    return;
  }
  if (Instance.ImageReadCopy == nullptr) {
    void* MemoryBuffer = AllocPages(SizeToPages(IMAGE_READ_CODE_SIZE));
    ASSERT(MemoryBuffer != nullptr);
    Instance.ImageReadCopy = CopyMem(MemoryBuffer, reinterpret_cast<void*>(ImageReadCopyLoop), IMAGE_READ_CODE_SIZE);
  }
  ImageContext.ReadImage = reinterpret_cast<PE_IMAGE_READ>(AddressOf(Instance.ImageReadCopy));
}

EFI_STATUS PlaceInMemory(FOUNDATION_INSTANCE& Instance, PE_IMAGE_CONTEXT& ImageContext) {
  bool Placed = false;
  if (UsesFixedAddresses(Instance)) {
    Placed = !EFI_ERROR(GetFixedLoadAddress(ImageContext, Instance));
    if (!Placed) {
      DEBUG(ERRLVL_INFO | ERRLVL_LOAD, "LOADING MODULE FIXED ERROR: Failed to load module at fixed address. \n");
    }
  }
  if (!Placed) {
    ImageContext.ImageAddress = AddressOf(AllocPages(SizeToPages(ImageContext.LoadedSize)));
  }
  if (ImageContext.ImageAddress == 0) {
    return EFI_OUT_OF_RESOURCES;
  }
  ImageContext.ImageAddress += ImageContext.TeShift;
  return EFI_SUCCESS;
}

// An image that stays in its volume must not reach into the file behind it.
EFI_STATUS PlaceInVolume(Bytes ImageData, PE_IMAGE_CONTEXT& ImageContext) {
  ImageContext.ImageAddress = AddressOf(ImageData.data());
  return PeCoffLoadedBytes(ImageContext).size() <= ImageData.size() ? EFI_SUCCESS : EFI_LOAD_ERROR;
}

EFI_STATUS LoadAndRelocateImage(FOUNDATION_INSTANCE& Instance, Bytes ImageData, PE_IMAGE_CONTEXT& ImageContext) {
  ImageContext = PeCoffContextFor(ImageData);
  SelectImageReadFunction(Instance, ImageContext);
  RETURN_IF_ERROR(PeCoffImageInfoGet(&ImageContext));

  if (Instance.LoadsImagesIntoMemory() && ImageContext.NoRelocations) {
    DEBUG(ERRLVL_INFO | ERRLVL_LOAD, "The image at 0x%08x without reloc section can't be loaded into memory\n",
          ImageData.data());
  }
  const bool Moves = Instance.LoadsImagesIntoMemory() && !ImageContext.NoRelocations;
  RETURN_IF_ERROR(Moves ? PlaceInMemory(Instance, ImageContext) : PlaceInVolume(ImageData, ImageContext));
  RETURN_IF_ERROR(PeCoffImageLoad(&ImageContext));
  RETURN_IF_ERROR(PeCoffImageRelocate(&ImageContext));
  if (Moves) {
    const MutableBytes Image = PeCoffLoadedBytes(ImageContext);
    CacheInvalidateCodeRange(Image.data(), Image.size());
  }
  return EFI_SUCCESS;
}

// c:\build\Foo.pdb is shown as Foo.efi.
void BaseNamePrint(const CHAR8* Path) {
  const CHAR8* Name = Path;
  for (; *Path != '\0'; ++Path) {
    Name = *Path == '\\' || *Path == '/' ? Path + 1 : Name;
  }
  CHAR8 BaseName[MAX_BASE_NAME_LENGTH + 1]{};
  for (UINTN Index = 0; Index < MAX_BASE_NAME_LENGTH && Name[Index] != '\0' && Name[Index] != '.'; ++Index) {
    BaseName[Index] = Name[Index];
  }
  DEBUG(ERRLVL_INFO | ERRLVL_LOAD, "%a.efi", BaseName);
}

void LoadAnnounce(const PE_IMAGE_CONTEXT& ImageContext) {
  if (IsDebugCodeEnabled()) {
    DEBUG(ERRLVL_INFO | ERRLVL_LOAD, "Loading PEIM at 0x%11p EntryPoint=0x%11p ", ImageContext.ImageAddress,
          ImageContext.EntryAddress);
    const Bytes Image = PeCoffLoadedBytes(ImageContext);
    if (const CHAR8* Path = PeCoffDebugFileName(Image.data(), Image.size())) {
      BaseNamePrint(Path);
    }
  }
  DEBUG(ERRLVL_INFO | ERRLVL_LOAD, "\n");
}

EFI_STATUS ImageSectionFind(EFI_PEI_FILE_HANDLE FileHandle, Bytes& ImageData) {
  const auto Find = [&](EFI_SECTION_TYPE Type) {
    const void* Data = nullptr;
    RETURN_IF_ERROR(ServiceFindSectionData(Type, FileHandle, &Data));
    ImageData = FfsSectionDataAt(Data, Type);
    return EFI_SUCCESS;
  };
  const EFI_SECTION_TYPE First = PcdOstrelSearchTeFirst ? EFI_SECTION_TE : EFI_SECTION_PE32;
  const EFI_SECTION_TYPE Second = PcdOstrelSearchTeFirst ? EFI_SECTION_PE32 : EFI_SECTION_TE;
  return EFI_ERROR(Find(First)) ? Find(Second) : EFI_SUCCESS;
}

bool RunsOnThisMachine(UINT16 Machine) {
  return Machine == IMAGE_FILE_MACHINE_X64 || Machine == IMAGE_FILE_MACHINE_EBC;
}

EFI_STATUS LoadImageFromFile(EFI_PEI_SERVICES** PeiServices, EFI_PEI_FILE_HANDLE FileHandle,
                             EFI_PHYSICAL_ADDRESS* ImageAddress, UINT64* ImageSize, EFI_PHYSICAL_ADDRESS* EntryPoint,
                             UINT32* AuthenticationState) {
  *EntryPoint = 0;
  *AuthenticationState = 0;
  Bytes ImageData;
  RETURN_IF_ERROR(ImageSectionFind(FileHandle, ImageData));
  PE_IMAGE_CONTEXT ImageContext{};
  if (const EFI_STATUS Status = LoadAndRelocateImage(InstanceOf(PeiServices), ImageData, ImageContext);
      EFI_ERROR(Status)) {
    DEBUG(ERRLVL_ERROR, "The image of PEIM %g cannot be loaded: %r\n",
          &static_cast<const EFI_FFS_FILE_HEADER*>(FileHandle)->Name, Status);
    return Status;
  }

  *EntryPoint = ImageContext.EntryAddress;
  const UINT16 Machine = PeCoffLoaderGetMachineType(PointerTo(ImageContext.ImageAddress));
  if (!RunsOnThisMachine(Machine) && Machine != IMAGE_FILE_MACHINE_I386) {
    return EFI_UNSUPPORTED;
  }
  if (ImageAddress != nullptr) {
    *ImageAddress = ImageContext.ImageAddress;
  }
  if (ImageSize != nullptr) {
    *ImageSize = ImageContext.LoadedSize;
  }
  LoadAnnounce(ImageContext);
  return EFI_SUCCESS;
}

EFI_STATUS LoadFilePpiLoadFile(const EFI_PEI_LOAD_FILE_PPI* /*This*/, EFI_PEI_FILE_HANDLE FileHandle,
                               EFI_PHYSICAL_ADDRESS* ImageAddress, UINT64* ImageSize, EFI_PHYSICAL_ADDRESS* EntryPoint,
                               UINT32* AuthenticationState) {
  return LoadImageFromFile(GetServicesPointer(), FileHandle, ImageAddress, ImageSize, EntryPoint, AuthenticationState);
}

constexpr EFI_PEI_LOAD_FILE_PPI LOAD_FILE_PPI{LoadFilePpiLoadFile};
constexpr EFI_PEI_PPI_DESCRIPTOR LOAD_FILE_DESCRIPTOR{LAST_PPI, &EFI_PEI_LOAD_FILE_PPI::Guid, &LOAD_FILE_PPI};

}  // namespace

void ImageServicesInit(FOUNDATION_INSTANCE& Instance, const FOUNDATION_INSTANCE* OldInstance) {
  if (OldInstance == nullptr) {
    Instance.LoadFileDescriptor = &LOAD_FILE_DESCRIPTOR;
    ServiceInstallPpi(&LOAD_FILE_DESCRIPTOR);
  } else {
    ServiceReInstallPpi(Instance.LoadFileDescriptor, &LOAD_FILE_DESCRIPTOR);
  }
}

EFI_STATUS LoadPeimImage(EFI_PEI_FILE_HANDLE FileHandle, PeimState State, LOADED_PEIM& Peim) {
  const EFI_PEI_LOAD_FILE_PPI* Loader = nullptr;
  EFI_PHYSICAL_ADDRESS ImageAddress = 0;
  UINT64 ImageSize = 0;
  UINTN LoaderIndex = 0;
  do {
    RETURN_IF_ERROR(LocatePpi(Loader, EFI_PEI_LOAD_FILE_PPI::Guid, LoaderIndex++));
  } while (EFI_ERROR(
      Loader->LoadFile(Loader, FileHandle, &ImageAddress, &ImageSize, &Peim.EntryPoint, &Peim.AuthenticationState)));

  const void* Image = PointerTo(ImageAddress);
  if (State == PeimState::RegisteredForShadow && ImageRelocationsStripped(Image)) {
    return EFI_UNSUPPORTED;
  }
  return RunsOnThisMachine(PeCoffLoaderGetMachineType(Image)) ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

}  // namespace Ostrel
