// A PE or TE file is examined, loaded and relocated: by the library alone, and as a disk's default loader.
#include <Library/PeCoffLib.h>

#include "Fuzz.h"
#include "GenericBdsLib/BootImage.h"
#include "Support/BootTest.h"
#include "Support/TestImage.h"

namespace {

constexpr UINTN MAX_LOADED_SIZE = 1_MiB;

FileMap* mFiles;

// Guest memory is not watched by the sanitizer, so this loads into a block of the heap.
void LoadWithLibrary(const Bytes& File) {
  PE_IMAGE_CONTEXT Context = PeCoffContextFor(File);
  if (EFI_ERROR(PeCoffImageInfoGet(&Context)) || Context.LoadedSize > MAX_LOADED_SIZE) {
    return;
  }
  // What the memory held before is not to be seen in the loaded image.
  Fuzz::Blob Memory(Context.LoadedSize - Context.TeShift, 0xA5);
  Context.ImageAddress = AddressOf(Memory.data());
  PE_IMAGE_CONTEXT Again = Context;
  if (EFI_ERROR(PeCoffImageLoad(&Context))) {
    return;
  }
  const Fuzz::Blob OverUsedMemory = Memory;
  std::ranges::fill(Memory, 0);
  EXPECT_SUCCESS(PeCoffImageLoad(&Again));
  EXPECT_EQ(Memory, OverUsedMemory);
  if (EFI_ERROR(PeCoffImageRelocate(&Context))) {
    return;
  }
  const MutableBytes Image = PeCoffLoadedBytes(Context);
  EXPECT_LT(Context.EntryAddress - Context.ImageAddress, Image.size());
  if (const CHAR8* Name = PeCoffDebugFileName(Image.data(), Image.size())) {
    Fuzz::Touch(TextBytes(Name));
  }
  PeCoffImageRebase(Image, 0xFFFF'8000'0000'0000);
}

void LoadFromDisk(Bytes File) {
  (*mFiles)[DEFAULT_LOADER] = ToVector(File);
  if (const LOAD_RESULT Loaded = LoadBootImage(nullptr, PciPath(1))) {
    EXPECT_SUCCESS(gBS->UnloadImage(Loaded.Image));
  }
  if (EFI_HANDLE Image = nullptr;
      !EFI_ERROR(gBS->LoadImage(/*BootPolicy=*/false, gImageHandle, nullptr, File.data(), File.size(), &Image))) {
    EXPECT_SUCCESS(gBS->UnloadImage(Image));
  }
}

}  // namespace

// An image may ask for all of the memory to be cleared, which takes less long when there is little.
void Fuzz::Prepare() {
  Start<BootTest>(HOST_CORE_OPTIONS{.LowMemory = 15_MiB});
  mFiles = &AddFileSystem(PciPath(1));
}

std::vector<Fuzz::Blob> Fuzz::Seeds() {
  TestImage Application;
  Application.Nt.Subsystem = IMAGE_SUBSYSTEM_EFI_APPLICATION;
  TestImage Detached;
  Detached.DebugEntry.Rva = 0;
  TestImage Fixed;
  Fixed.Nt.FileHeader.Characteristics = IMAGE_FILE_RELOCS_STRIPPED;
  Fixed.Nt.ImageBase = 2_MiB;
  // Sections that lie over each other, and none at all.
  TestImage Overlapping = Application;
  Overlapping.DataSection.VirtualAddress = Overlapping.CodeSection.VirtualAddress;
  TestImage Empty = Application;
  Empty.Nt.FileHeader.NumberOfSections = 0;
  // Room between the sections and behind them.
  TestImage Spaced = Application;
  Spaced.CodeSection.VirtualSize = Spaced.CodeSection.SizeOfRawData -= 2;
  Spaced.Nt.SizeOfImage += 16;
  return {Application.Pe(), Application.Te(), Detached.Pe(), Fixed.Pe(),  TestImage32{}.Pe(), TestImage32{}.Te(),
          Overlapping.Pe(), Overlapping.Te(), Empty.Pe(),    Spaced.Pe(), Spaced.Te()};
}

void Fuzz::Run(Bytes Input) {
  LoadWithLibrary(Input);
  LoadFromDisk(Input);
}
