// The image loader, on buffers of exactly the sizes that it asks for, so that the sanitizer sees every stray access.
#include <Library/BaseMemoryLib.h>
#include <Library/PeCoffLib.h>

#include <random>

#include "Support/Assertions.h"
#include "Support/ByteVector.h"
#include "Support/TestImage.h"

namespace {

// How far into the file the loader has asked its read function to go.
UINT64 gReadEnd;
PE_IMAGE_READ gRead;

EFI_STATUS WatchedRead(const void* Handle, UINTN Offset, UINTN* Size, void* Buffer) {
  gReadEnd = std::max<UINT64>(gReadEnd, Offset + *Size);
  return gRead(Handle, Offset, Size, Buffer);
}

struct Loaded {
  explicit Loaded(const ByteVector& File) : Status{Load(File)}, ReadEnd{gReadEnd} {}

  EFI_STATUS Load(Bytes File) {
    Context = PeCoffContextFor(File);
    gRead = std::exchange(Context.ReadImage, WatchedRead);
    gReadEnd = 0;
    RETURN_IF_ERROR(PeCoffImageInfoGet(&Context));
    if (Context.LoadedSize > 1_MiB) {
      return EFI_OUT_OF_RESOURCES;
    }
    Memory.assign(Context.LoadedSize, 0xEE);
    Context.ImageAddress = AddressOf(Memory.data()) + Context.TeShift;
    RETURN_IF_ERROR(PeCoffImageLoad(&Context));
    return PeCoffImageRelocate(&Context);
  }

  template <typename Image = TestImage>
  const Image& As() const {
    return *reinterpret_cast<const Image*>(Memory.data());
  }

  std::string DebugName() const {
    const Bytes Image = PeCoffLoadedBytes(Context);
    const CHAR8* Name = PeCoffDebugFileName(Image.data(), Image.size());
    return Name != nullptr ? Name : "none";
  }

  PE_IMAGE_CONTEXT Context{};
  ByteVector Memory;
  EFI_STATUS Status;
  UINT64 ReadEnd;
};

constexpr UINT32 CODE = offsetof(TestImage, Code);

// The CodeView record stays in the file, but leaves the image.
void DetachCodeView(TestImage& Image) {
  Image.DebugEntry.Rva = 0;
  Image.Nt.SizeOfImage = Image.DebugEntry.FileOffset;
  Image.DataSection.VirtualSize = Image.DataSection.SizeOfRawData -= Image.DebugEntry.SizeOfData;
}

TEST(PeCoff, LoadsAndRelocatesAllThreeForms) {
  for (const ByteVector& File : {TestImage{}.Pe(), TestImage{}.Te()}) {
    const Loaded Image{File};
    ASSERT_SUCCESS(Image.Status);
    EXPECT_EQ(Image.Context.EntryAddress, AddressOf(Image.As().Code));
    EXPECT_EQ(UINT64{Image.As().PointerToCode}, Image.Context.EntryAddress);
    EXPECT_EQ(Image.DebugName(), "c:\\build/Test.x.pdb");
    EXPECT_EQ(PeCoffLoaderGetMachineType(PointerTo(Image.Context.ImageAddress)), IMAGE_FILE_MACHINE_X64);

    ASSERT_SUCCESS(PeCoffImageRebase(PeCoffLoadedBytes(Image.Context), 0xFFFF'8000'0000'0000 + Image.Context.TeShift));
    EXPECT_EQ(UINT64{Image.As().PointerToCode}, 0xFFFF'8000'0000'0000 + CODE);
  }

  const Loaded Narrow{TestImage32{}.Pe()};
  ASSERT_SUCCESS(Narrow.Status);
  EXPECT_EQ(UINT32{Narrow.As<TestImage32>().PointerToCode}, static_cast<UINT32>(Narrow.Context.EntryAddress));
  EXPECT_EQ(Narrow.DebugName(), "c:\\build/Test.x.pdb");
}

TEST(PeCoff, AppliesTheHalvesOfAnAddressSeparately) {
  TestImage Image;
  constexpr UINT16 POINTER = offsetof(TestImage, PointerToCode);
  Image.Fixups[0] = IMAGE_REL_BASED_LOW << IMAGE_REL_TYPE_SHIFT | POINTER;
  Image.Fixups[1] = IMAGE_REL_BASED_HIGH << IMAGE_REL_TYPE_SHIFT | (POINTER + 2);
  ASSERT_SUCCESS(PeCoffImageRebase(MutableBytesOf(Image), 0x1234'5000));
  EXPECT_EQ(UINT64{Image.PointerToCode}, 0x1234'5000 + CODE);
}

TEST(PeCoff, ZeroesTheTailOfASectionAndBringsInADetachedCodeViewRecord) {
  TestImage Image;
  Image.CodeSection.SizeOfRawData = 1;
  DetachCodeView(Image);
  const Loaded Result{Image.Pe()};
  ASSERT_SUCCESS(Result.Status);
  EXPECT_EQ(Result.As().Code[1], 0);
  EXPECT_EQ(Result.Context.LoadedSize, sizeof(Image));
  EXPECT_EQ(Result.DebugName(), "c:\\build/Test.x.pdb");
}

TEST(PeCoff, RefusesWhatItCannotLoad) {
  const struct {
    EFI_STATUS Status;
    void (*Damage)(TestImage& Image);
  } Cases[] = {
      {EFI_UNSUPPORTED, [](auto& Image) { Image.Nt.Magic = 0x107; }},
      {EFI_UNSUPPORTED, [](auto& Image) { Image.Nt.FileHeader.Machine = IMAGE_FILE_MACHINE_IA64; }},
      {EFI_UNSUPPORTED, [](auto& Image) { Image.Nt.NumberOfRvaAndSizes = 17; }},
      {EFI_UNSUPPORTED, [](auto& Image) { Image.Nt.SizeOfHeaders = 175; }},
      {EFI_UNSUPPORTED,
       [](auto& Image) {
         Image.Nt.DataDirectory[IMAGE_DIRECTORY_ENTRY_SECURITY] = {1, MAX_UINT32};
       }},
      {EFI_UNSUPPORTED, [](auto& Image) { ++Image.DataSection.SizeOfRawData; }},
      {EFI_UNSUPPORTED, [](auto& Image) { Image.Fixups[1] = 4 << IMAGE_REL_TYPE_SHIFT; }},
      {EFI_INVALID_PARAMETER, [](auto& Image) { Image.Nt.FileHeader.Characteristics = IMAGE_FILE_RELOCS_STRIPPED; }},
      {EFI_INVALID_PARAMETER, [](auto& Image) { Image.Nt.SectionAlignment = 1U << 31; }},
      {EFI_LOAD_ERROR, [](auto& Image) { Image.Nt.SectionAlignment = 0; }},
      {EFI_LOAD_ERROR, [](auto& Image) { Image.Nt.SizeOfImage = CODE - 1; }},
      {EFI_LOAD_ERROR, [](auto& Image) { Image.Nt.AddressOfEntryPoint = sizeof(Image); }},
      {EFI_LOAD_ERROR,
       [](auto& Image) {
         Image.CodeSection = {"", 0x1000, CODE};
       }},
      {EFI_LOAD_ERROR,
       [](auto& Image) {
         Image.CodeSection = {"", 0, sizeof(Image) - 1, 2, CODE};
       }},
      {EFI_LOAD_ERROR, [](auto& Image) { Image.DebugEntry.Rva = sizeof(Image); }},
      {EFI_LOAD_ERROR, [](auto& Image) { DetachCodeView(Image), ++Image.DataSection.SizeOfRawData; }},
      {EFI_LOAD_ERROR, [](auto& Image) { DetachCodeView(Image), Image.Nt.SizeOfImage = MAX_UINT32; }},
      {EFI_LOAD_ERROR, [](auto& Image) { Image.Nt.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size = 0x1000; }},
      {EFI_LOAD_ERROR, [](auto& Image) { Image.RelocationBlock.SizeOfBlock = 0; }},
      {EFI_LOAD_ERROR, [](auto& Image) { Image.RelocationBlock.SizeOfBlock = 0x1000; }},
      {EFI_LOAD_ERROR, [](auto& Image) { Image.Fixups[1] = 0xA000 | (sizeof(Image) - 7); }},
  };
  for (const auto& Case : Cases) {
    TestImage Image;
    Case.Damage(Image);
    EXPECT_EQ(Loaded{Image.Pe()}.Status, Case.Status) << "case " << &Case - Cases;
  }

  TestImage Terse;
  Terse.Fixups[1] = 0xA000;
  EXPECT_EQ(Loaded{Terse.Te()}.Status, EFI_LOAD_ERROR) << "a fixup in the stripped headers";

  // The headers that BaseOfCode gives it run on past the file, into what would be the image's zeroed tail.
  TestImage LongHeaders;
  LongHeaders.DataSection.VirtualSize += 0x100;
  LongHeaders.Nt.SizeOfHeaders = sizeof(LongHeaders) + 0x100;
  EXPECT_EQ(Loaded{LongHeaders.Te()}.Status, EFI_LOAD_ERROR) << "headers past the end of the file";
}

// Either would have one part of the image written over another, or code run that no section brought.
TEST(PeCoff, RefusesSectionsThatOverlapOrAnEntryPointOutsideThem) {
  const std::vector<void (*)(TestImage&)> Layouts{
      [](TestImage& Image) { Image.DataSection.VirtualAddress = Image.CodeSection.VirtualAddress; },
      [](TestImage& Image) { std::swap(Image.CodeSection, Image.DataSection); },
      [](TestImage& Image) { Image.CodeSection.VirtualAddress -= 4; },
      [](TestImage& Image) { Image.Nt.FileHeader.NumberOfSections = 0; },
      [](TestImage& Image) { Image.Nt.AddressOfEntryPoint = 0; },
  };
  for (const auto& Layout : Layouts) {
    TestImage Image;
    Layout(Image);
    EXPECT_EQ(Loaded{Image.Pe()}.Status, EFI_LOAD_ERROR) << "layout " << &Layout - Layouts.data();
    EXPECT_EQ(Loaded{Image.Te()}.Status, EFI_LOAD_ERROR) << "layout " << &Layout - Layouts.data() << " as TE";
  }
}

TEST(PeCoff, ZeroesEveryByteThatNoHeaderOrSectionFills) {
  constexpr UINT32 CODE_SIZE = 22;  // The trampoline; the two bytes behind it then belong to no section.
  TestImage Image;
  Image.CodeSection.VirtualSize = Image.CodeSection.SizeOfRawData = CODE_SIZE;
  Image.Nt.SizeOfImage += 16;
  for (const ByteVector& File : {Image.Pe(), Image.Te()}) {
    const Loaded Result{File};
    ASSERT_SUCCESS(Result.Status);
    EXPECT_THAT(Bytes{Result.Memory}.subspan(CODE + CODE_SIZE, sizeof(Image.Code) - CODE_SIZE), testing::Each(0));
    // A TE image ends with its last section.
    EXPECT_THAT(Bytes{Result.Memory}.subspan(sizeof(Image)), testing::Each(0));
  }
}

TEST(PeCoff, RefusesEveryCutFileWithoutReadingPastItsEnd) {
  for (const ByteVector& Whole : {TestImage{}.Pe(), TestImage{}.Te(), TestImage32{}.Pe()}) {
    std::vector<UINTN> Accepted, ReadPast;
    for (UINTN Length = 0; Length <= Whole.size(); ++Length) {
      const Loaded Image{ByteVector(Whole.begin(), Whole.begin() + Length)};
      if (!EFI_ERROR(Image.Status)) {
        Accepted.push_back(Length);
      }
      if (Image.ReadEnd > Length) {
        ReadPast.push_back(Length);
      }
    }
    EXPECT_THAT(Accepted, testing::ElementsAre(Whole.size()));
    EXPECT_THAT(ReadPast, testing::IsEmpty()) << "cut to these lengths of " << Whole.size();
  }
}

TEST(PeCoff, WritesNothingOverAnImageThatItLoadsInPlace) {
  const std::vector<void (*)(TestImage&)> Changes{
      [](TestImage& Image) { Image.CodeSection.PointerToRawData = 0; },
      [](TestImage& Image) { Image.CodeSection.SizeOfRawData = 1; },
      DetachCodeView,
  };
  for (const auto Change : Changes) {
    TestImage Image;
    Change(Image);
    ByteVector File = Image.Pe();
    PE_IMAGE_CONTEXT Context{.ReadImage =
                                 [](const void* Handle, UINTN Offset, UINTN* Size, void* Buffer) {
                                   CopyMem(Buffer, PointerTo(AddressOf(Handle) + Offset), *Size);
                                   return EFI_SUCCESS;
                                 },
                             .ReadHandle = File.data()};
    ASSERT_SUCCESS(PeCoffImageInfoGet(&Context));
    Context.ImageAddress = AddressOf(File.data());
    EXPECT_EQ(PeCoffImageLoad(&Context), EFI_LOAD_ERROR);
    EXPECT_EQ(File, Image.Pe());
  }
}

TEST(PeCoff, GivesNoDebugNameThatIsNotWhollyInTheImage) {
  const std::vector<void (*)(TestImage&)> Damages{
      [](TestImage& Image) { Image.Nt.NumberOfRvaAndSizes = 6; },
      [](TestImage& Image) {
        Image.Nt.DataDirectory[IMAGE_DIRECTORY_ENTRY_DEBUG] = {sizeof(Image) - 27, MAX_UINT32};
      },
      [](TestImage& Image) { Image.DebugEntry.Rva = sizeof(Image) - 2; },
      [](TestImage& Image) { Image.CodeViewHead[0] = '?'; },
      [](TestImage& Image) { std::ranges::fill(Image.DebugPath, 'x'); },
  };
  for (const auto Damage : Damages) {
    TestImage Image;
    Damage(Image);
    EXPECT_EQ(PeCoffDebugFileName(Image.Pe().data(), sizeof(Image)), nullptr);
  }
}

TEST(PeCoff, StaysInBoundsWhateverIsDamaged) {
  std::mt19937 Random;
  UINTN Survivors = 0;
  for (const ByteVector& Sound : {TestImage{}.Pe(), TestImage{}.Te(), TestImage32{}.Pe()}) {
    for (int Round = 0; Round < 5000; ++Round) {
      ByteVector File = Sound;
      for (int Hit = 0; Hit < 4; ++Hit) {
        File[Random() % File.size()] = std::array<UINT8, 4>{0, 1, 0xFF, static_cast<UINT8>(Random())}[Random() % 4];
      }
      if (const Loaded Image{File}; !EFI_ERROR(Image.Status)) {
        Survivors += Image.DebugName().empty() ? 0 : 1;
      }
    }
  }
  EXPECT_GT(Survivors, 0);
}

}  // namespace
