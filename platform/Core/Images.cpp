// An image lives from LoadImage until it is unloaded. That happens by itself when an application ends or a driver
// fails.
#include "Core/Images.h"

#include <Library/DebugLib.h>
#include <Library/DevicePathLib.h>
#include <Library/Hardware.h>
#include <Protocol/LoadedImage.h>

#include "Core/Events.h"
#include "Core/ImageFile.h"
#include "Core/Openings.h"
#include "Core/Pages.h"

namespace Core {
namespace {

struct IMAGE {
  static constexpr UINTN SIGNATURE = Signature32("Imag");

  EFI_LOADED_IMAGE_PROTOCOL Info{};
  EFI_HANDLE Handle = nullptr;
  DevicePathPtr Path{};
  EFI_PHYSICAL_ADDRESS FirstPage = 0;
  UINTN Pages = 0;
  EFI_IMAGE_ENTRY_POINT Entry = nullptr;
  bool Started = false;
  UINTN Signature = SIGNATURE;
  LIST_NODE Link{};

  ~IMAGE() {
    if (Pages != 0) {
      FreePages(FirstPage, Pages);
    }
  }
};

// One call of StartImage that has not yet returned.
struct RUN {
  IMAGE& Image;
  RUN* Outer;
  void* WayOut = nullptr;
  EFI_STATUS Status = EFI_SUCCESS;
  UINTN ExitDataSize = 0;
  CHAR16* ExitData = nullptr;
};

struct IMAGE_KIND {
  UINT16 Subsystem;
  EFI_MEMORY_TYPE Code;
  EFI_MEMORY_TYPE Data;
};

constexpr IMAGE_KIND IMAGE_KINDS[] = {
    {IMAGE_SUBSYSTEM_EFI_APPLICATION, EfiLoaderCode, EfiLoaderData},
    {IMAGE_SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER, EfiBootServicesCode, EfiBootServicesData},
    {IMAGE_SUBSYSTEM_EFI_RUNTIME_DRIVER, EfiRuntimeServicesCode, EfiRuntimeServicesData},
};

LIST_NODE mImages = EmptyList(mImages);
RUN* mInnermostRun;

IMAGE* FindImage(EFI_HANDLE Handle) {
  const TplLock Lock{TPL_NOTIFY};
  return RecordsOf<IMAGE>(mImages).Find([&](const IMAGE& Image) { return Image.Handle == Handle; });
}

// An image without relocations can only go where it was linked for.
EFI_STATUS AllocatePlace(IMAGE& Image, PE_IMAGE_CONTEXT& Context) {
  const UINT64 Alignment = std::max<UINT64>(Context.ImageAlignment, EFI_PAGE_SIZE);
  if (!std::has_single_bit(Alignment)) {
    return EFI_LOAD_ERROR;
  }
  const bool IsFixed = Context.NoRelocations;
  const UINTN Pages = SizeToPages(Context.LoadedSize + (IsFixed ? 0 : Alignment - EFI_PAGE_SIZE));
  Image.FirstPage = Context.ImageAddress - Context.TeShift;
  if (EFI_ERROR(AllocatePages(IsFixed ? AllocateAddress : AllocateAnyPages, Image.Info.ImageCodeType, Pages,
                              &Image.FirstPage))) {
    return Pages == 0 ? EFI_LOAD_ERROR : EFI_OUT_OF_RESOURCES;
  }
  Image.Pages = Pages;
  Context.ImageAddress = (IsFixed ? Image.FirstPage : AlignUp(Image.FirstPage, Alignment)) + Context.TeShift;
  return EFI_SUCCESS;
}

EFI_STATUS LoadIntoMemory(IMAGE& Image, const ImageFile& File) {
  PE_IMAGE_CONTEXT Context = File.Context();
  RETURN_IF_ERROR(PeCoffImageInfoGet(&Context));
  const auto* Kind = std::ranges::find(IMAGE_KINDS, Context.SubsystemType, &IMAGE_KIND::Subsystem);
  if (Context.MachineType != IMAGE_FILE_MACHINE_X64 || Kind == std::end(IMAGE_KINDS)) {
    return EFI_UNSUPPORTED;
  }
  Image.Info.ImageCodeType = Kind->Code;
  Image.Info.ImageDataType = Kind->Data;

  RETURN_IF_ERROR(AllocatePlace(Image, Context));
  RETURN_IF_ERROR(PeCoffImageLoad(&Context));
  RETURN_IF_ERROR(PeCoffImageRelocate(&Context));

  const MutableBytes Loaded = PeCoffLoadedBytes(Context);
  Image.Info.ImageBase = Loaded.data();
  Image.Info.ImageSize = Loaded.size();
  Image.Entry = reinterpret_cast<EFI_IMAGE_ENTRY_POINT>(Context.EntryAddress);
  const CHAR8* Name = PeCoffDebugFileName(Loaded.data(), Loaded.size());
  DEBUG(ERRLVL_LOAD, "Image at 0x%lx, symbols: %a\n", Context.ImageAddress, Name != nullptr ? Name : "none");
  return EFI_SUCCESS;
}

EFI_STATUS RecordOrigin(IMAGE& Image, const EFI_DEVICE_PATH_PROTOCOL* Path, PATH_MATCH Source) {
  if (Path == nullptr) {
    return EFI_SUCCESS;
  }
  Image.Path = DevicePathDuplicate(Path);
  if (!Image.Path) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (!Source) {
    Source = LocateAlongPath<EFI_DEVICE_PATH_PROTOCOL>(Path);
  }
  const UINTN DevicePart = Source ? AddressOf(Source.Rest) - AddressOf(Path) : 0;
  Image.Info.DeviceHandle = Source.Handle;
  Image.Info.FilePath = PointerTo<EFI_DEVICE_PATH_PROTOCOL>(AddressOf(Image.Path.get()) + DevicePart);
  return EFI_SUCCESS;
}

EFI_STATUS Publish(PoolPtr<IMAGE> Image, EFI_HANDLE& Handle) {
  const TplLock Lock{TPL_NOTIFY};
  RETURN_IF_ERROR(InstallMultipleProtocolInterfaces(&Image->Handle, &EFI_LOADED_IMAGE_PROTOCOL::Guid, &Image->Info,
                                                    &EFI_LOADED_IMAGE_DEVICE_PATH_PROTOCOL_GUID, Image->Path.get(),
                                                    nullptr));
  Handle = Image->Handle;
  ListInsertTail(&mImages, &Image.release()->Link);
  return EFI_SUCCESS;
}

void Discard(IMAGE& Image) {
  CloseAllOf(Image.Handle);
  UninstallProtocolInterface(Image.Handle, &EFI_LOADED_IMAGE_DEVICE_PATH_PROTOCOL_GUID, Image.Path.get());
  UninstallProtocolInterface(Image.Handle, &EFI_LOADED_IMAGE_PROTOCOL::Guid, &Image.Info);
  const TplLock Lock{TPL_NOTIFY};
  ListRemoveEntry(&Image.Link);
  PoolDeleter{}(&Image);
}

// The start code of some loaders does not keep the registers that the calling convention has a callee keep. So once the
// image returns, no register is trusted to hold the run: it is found again through the global, and CallAbandonable
// restores the rest.
void CallEntry(void* Context) {
  const RUN& Run = *static_cast<RUN*>(Context);
  const EFI_STATUS Status = Run.Image.Entry(Run.Image.Handle, gST);
  mInnermostRun->Status = Status;
}

}  // namespace

EFI_STATUS LoadImage(BOOLEAN BootPolicy, EFI_HANDLE Parent, const EFI_DEVICE_PATH_PROTOCOL* Path, const void* Source,
                     UINTN SourceSize, EFI_HANDLE* Handle) {
  if (Handle == nullptr || ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(Parent) == nullptr ||
      (Path != nullptr && !DevicePathIsValid(Path))) {
    return EFI_INVALID_PARAMETER;
  }
  ImageFile File;
  if (Source != nullptr) {
    File.OpenBuffer(BytesAt(Source, SourceSize));
  } else {
    RETURN_IF_ERROR(Path != nullptr ? File.OpenPath(Path, BootPolicy) : EFI_NOT_FOUND);
  }

  auto Image = PoolNew<IMAGE>(EFI_LOADED_IMAGE_PROTOCOL{
      .Revision = EFI_LOADED_IMAGE_PROTOCOL_REVISION, .ParentHandle = Parent, .SystemTable = gST});
  if (!Image) {
    return EFI_OUT_OF_RESOURCES;
  }
  RETURN_IF_ERROR(RecordOrigin(*Image, Path, File.Source()));
  RETURN_IF_ERROR(LoadIntoMemory(*Image, File));
  return Publish(std::move(Image), *Handle);
}

EFI_STATUS StartImage(EFI_HANDLE Handle, UINTN* ExitDataSize, CHAR16** ExitData) {
  IMAGE* Image = FindImage(Handle);
  if (Image == nullptr || std::exchange(Image->Started, true)) {
    return EFI_INVALID_PARAMETER;
  }

  RUN Run{*Image, mInnermostRun};
  mInnermostRun = &Run;
  {
    // Changes nothing now, but puts the level back should the image leave it raised.
    const TplLock Level{TPL_APPLICATION};
    CallAbandonable(CallEntry, &Run, &Run.WayOut);
  }
  mInnermostRun = Run.Outer;

  if (ExitDataSize != nullptr && ExitData != nullptr) {
    *ExitDataSize = Run.ExitDataSize;
    *ExitData = Run.ExitData;
  } else if (Run.ExitData != nullptr) {
    gBS->FreePool(Run.ExitData);
  }
  if (EFI_ERROR(Run.Status) || Image->Info.ImageCodeType == EfiLoaderCode) {
    Discard(*Image);
  }
  return Run.Status;
}

EFI_STATUS Exit(EFI_HANDLE Handle, EFI_STATUS Status, UINTN ExitDataSize, CHAR16* ExitData) {
  IMAGE* Image = FindImage(Handle);
  if (Image != nullptr && !Image->Started) {
    Discard(*Image);
    return EFI_SUCCESS;
  }
  if (mInnermostRun == nullptr || &mInnermostRun->Image != Image) {
    return EFI_INVALID_PARAMETER;
  }
  mInnermostRun->Status = Status;
  mInnermostRun->ExitDataSize = ExitData != nullptr ? ExitDataSize : 0;
  mInnermostRun->ExitData = ExitData;
  CallAbandon(mInnermostRun->WayOut);
}

EFI_STATUS UnloadImage(EFI_HANDLE Handle) {
  IMAGE* Image = FindImage(Handle);
  if (Image == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  for (const RUN* Run = mInnermostRun; Run != nullptr; Run = Run->Outer) {
    if (&Run->Image == Image) {
      return EFI_UNSUPPORTED;
    }
  }
  if (Image->Started) {
    RETURN_IF_ERROR(Image->Info.Unload != nullptr ? Image->Info.Unload(Handle) : EFI_UNSUPPORTED);
  }
  Discard(*Image);
  return EFI_SUCCESS;
}

}  // namespace Core
