// Where modules are loaded, and which are refused.
#include <cstdio>
#include <regex>

#include "Pei/Image/FixedAddress.h"
#include "Pei/Image/ImageLoad.h"
#include "PeiScene.h"
#include "Support/TestImage.h"

using Flash::Section;

namespace {

TestImage Tracing(char Letter) {
  return TestImage{[Letter](auto...) {
    gTrace += Letter;
    return EFI_SUCCESS;
  }};
}

Flash::File FileOf(const Blob& Image, EFI_SECTION_TYPE Type = EFI_SECTION_PE32) {
  return {Name('i'), EFI_FV_FILETYPE_PEIM, Section(Type, Image)};
}

Flash::File FileOfBoth(const TestImage& AsPe, const TestImage& AsTe) {
  return {Name('i'), EFI_FV_FILETYPE_PEIM,
          Flash::Sections({Section(EFI_SECTION_PE32, AsPe.Pe()), Section(EFI_SECTION_TE, AsTe.Te())})};
}

std::vector<UINT64> LoadAddresses() {
  const std::regex Line{R"(Loading PEIM at 0x(\w+) EntryPoint=0x\w+ Test\.efi\r\n)"};
  std::vector<UINT64> Addresses;
  for (std::sregex_iterator Match{Log().begin(), Log().end(), Line}; Match != std::sregex_iterator{}; ++Match) {
    Addresses.push_back(std::stoull(Match->str(1), nullptr, 16));
  }
  return Addresses;
}

// Relocated for the place where it lies.
bool IsRelocated(UINT64 ImageBase) {
  const auto& Image = *PointerTo<TestImage>(ImageBase);
  return Image.PointerToCode == AddressOf(Image.Code);
}

constexpr UINT64 TE_SHIFT = offsetof(TestImage, CodeSection) - sizeof(EFI_TE_IMAGE_HEADER);

TEST(Images, RunInPlaceBeforeTheMoveAndFromTheirOwnPagesAfterIt) {
  const TestImage Shadowed{[](void* File, void*) {
    gTrace += 't';
    return Services().RegisterForShadow(File);
  }};
  const Flash::File Both = FileOfBoth(Tracing('x'), Shadowed);
  ASSERT_TRUE(BootPei({FileOf(Tracing('p').Pe()), Both, MemoryPeimFile(), FileOf(Tracing('q').Pe())}));
  EXPECT_EQ(gTrace, "pttq");

  const std::vector At = LoadAddresses();
  ASSERT_EQ(At.size(), 5);
  EXPECT_LT(At[1], 14_MiB);
  EXPECT_EQ(At[3], 80_MiB - 8_KiB + TE_SHIFT);
  EXPECT_EQ(At[4], 80_MiB - 12_KiB);
  EXPECT_TRUE(IsRelocated(At[0]) && IsRelocated(At[1] - TE_SHIFT) && IsRelocated(At[3] - TE_SHIFT) &&
              IsRelocated(At[4]));
}

TEST(Images, AreTakenFromThePe32SectionFirstWhenThatIsSet) {
  Ostrel::PcdOstrelSearchTeFirst = false;
  ASSERT_TRUE(
      BootPei({FileOfBoth(Tracing('p'), Tracing('x')), FileOf(Tracing('t').Te(), EFI_SECTION_TE), MemoryPeimFile()}));
  EXPECT_EQ(gTrace, "pt");
}

TEST(Images, WithoutRelocationsStayInPlaceAndCannotBeShadowed) {
  const auto AnnounceFixed = [](const TestImage& Image) {
    const void* Volume = Announce(VolumeOf({FileOf(Image.Pe())}));
    auto& Stored = *PointerTo<TestImage>(AddressOf(Volume) + 72 + 24 + 4);
    Stored.Nt.ImageBase = AddressOf(&Stored);
    Stored.Nt.FileHeader.Characteristics = IMAGE_FILE_RELOCS_STRIPPED;
  };
  const auto Add = [&](auto) {
    AnnounceFixed(TestImage{[](void* File, void*) {
      gTrace += 's';
      return Services().RegisterForShadow(File);
    }});
    Announce(VolumeOf({MemoryPeimFile()}));
    AnnounceFixed(Tracing('f'));
  };
  ASSERT_TRUE(BootPei({Module('a', {}, Add)}));
  EXPECT_EQ(gTrace, "asf");
  EXPECT_THAT(Log(), HasSubstr("without reloc section can't be loaded into memory"));
}

TEST(Images, ThatAreDamagedOrForeignAreSkippedBeforeAndAfterTheMove) {
  const std::vector<void (*)(TestImage&)> Damages{
      [](TestImage& Image) { Image.Nt.Signature = 0; },
      [](TestImage& Image) { Image.Dos.PeHeaderOffset = 0xF000'0000; },
      [](TestImage& Image) { Image.Nt.SizeOfImage = 0xFFFF'FFFF; },
      [](TestImage& Image) { Image.DataSection.PointerToRawData = 0xF000'0000; },
      [](TestImage& Image) { Image.Nt.AddressOfEntryPoint = sizeof(Image); },
      [](TestImage& Image) { Image.Fixups[1] = 0xAFFF; },
      [](TestImage& Image) { Image.DataSection.VirtualAddress = Image.CodeSection.VirtualAddress; },
      [](TestImage& Image) { Image.Nt.FileHeader.NumberOfSections = 0; },
  };
  std::vector<Flash::File> Bad{FileOf(TestImage32{}.Pe()), FileOf({}), FileOf({}, EFI_SECTION_RAW)};
  for (const auto Damage : Damages) {
    TestImage Image = Tracing('x');
    Damage(Image);
    Bad.push_back(FileOf(Image.Pe()));
  }
  std::vector Files = Bad;
  Files.push_back(MemoryPeimFile());
  Files.insert(Files.end(), Bad.begin(), Bad.end());
  Files.push_back(Module('a'));
  ASSERT_TRUE(BootPei(Files));
  EXPECT_EQ(gTrace, "a");
}

// A TE image cut off in the last entry of its section table, before that section's raw data. Its file goes on with
// bytes that, read as the rest of the entry, would put the raw data almost four gibibytes away.
Flash::File CutTeFile(char Letter) {
  TestImage Image;
  Image.CodeSection.SizeOfRawData = 0;
  Image.Nt.DataDirectory[IMAGE_DIRECTORY_ENTRY_DEBUG] = {};
  Blob Te = Image.Te();
  Te.resize(sizeof(EFI_TE_IMAGE_HEADER) + sizeof(IMAGE_SECTION_HEADER) + offsetof(IMAGE_SECTION_HEADER, SizeOfRawData));
  return {Name(Letter), EFI_FV_FILETYPE_PEIM,
          Flash::Sections({Section(EFI_SECTION_TE, Te), Section(EFI_SECTION_RAW, BytesOf(UINT32{0xE6FF'FFF0}))})};
}

// Its headers, as BaseOfCode gives them, run on past its file, into what would be the image's zeroed tail.
Flash::File LongHeadersTeFile(char Letter) {
  TestImage Image = Tracing(Letter);
  Image.DataSection.VirtualSize += 0x100;
  Image.Nt.SizeOfHeaders = sizeof(Image) + 0x100;
  return {Name(Letter), EFI_FV_FILETYPE_PEIM, Section(EFI_SECTION_TE, Image.Te())};
}

std::string LoadFailure(char Letter) {
  std::array<char, 96> Text{};
  std::snprintf(Text.data(), Text.size(),
                "The image of PEIM %08X-7E57-0000-0000-000000000000 cannot be loaded: Load Error\r\n", Letter);
  return Text.data();
}

// The last file of the volume is followed by a page that cannot be read.
TEST(Images, ThatReachPastTheirSectionAreRefusedBeforeAndAfterTheMove) {
  ASSERT_TRUE(BootPei({CutTeFile('c'), FileOf(Tracing('p').Pe()), MemoryPeimFile(), FileOf(Tracing('q').Pe()),
                       LongHeadersTeFile('h')}));
  EXPECT_EQ(gTrace, "pq");
  EXPECT_THAT(Log(), HasSubstr(LoadFailure('c')));
  EXPECT_THAT(Log(), HasSubstr(LoadFailure('h')));
}

class FixedAddresses : public testing::Test {
 protected:
  static constexpr UINT64 MEMORY_LENGTH = 1_MiB;

  // System memory from 16 to 128 MiB in two pieces, a page of it taken, and a device right behind it.
  static bool Boot(INT64 Setting, const std::vector<UINT64>& NamedAddresses) {
    Ostrel::PcdLoadModuleAtFixAddressEnable = Setting;
    Ostrel::PcdLoadFixAddressRuntimeCodePageNumber = 1;
    Ostrel::PcdLoadFixAddressBootTimeCodePageNumber = 3;
    Ostrel::PcdLoadFixAddressPeiCodePageNumber = 70;
    std::vector Files{Module('m', {}, [](auto) {
      AddResourceHob(EFI_RESOURCE_MEMORY_MAPPED_IO, TESTED_MEMORY_ATTRIBUTES, 128_MiB, 8_MiB);
      AddResourceHob(EFI_RESOURCE_SYSTEM_MEMORY, TESTED_MEMORY_ATTRIBUTES, 16_MiB, 48_MiB);
      AddResourceHob(EFI_RESOURCE_SYSTEM_MEMORY, UNTESTED_MEMORY_ATTRIBUTES, 64_MiB, 64_MiB);
      AddAllocationHob(32_MiB, 4_KiB, EfiACPIMemoryNVS);
      AddAllocationHob(130_MiB, 4_KiB, EfiACPIMemoryNVS);
      ServiceInstallPeiMemory(20_MiB, MEMORY_LENGTH);
    })};
    for (const UINT64 Address : NamedAddresses) {
      TestImage Image = Tracing('i');
      Image.DataSection.PointerToRelocations = static_cast<UINT32>(Address);
      Image.DataSection.PointerToLinenumbers = Address >> 32;
      Files.push_back(FileOf(Image.Pe()));
    }
    return BootPei(Files);
  }

  // The start, end and attributes of each piece, from the bottom up.
  static std::vector<std::array<UINT64, 3>> SystemMemory() {
    std::vector<std::array<UINT64, 3>> Pieces;
    for (const auto& Hob : HobsOf<EFI_HOB_RESOURCE_DESCRIPTOR>()) {
      if (Hob.ResourceType == EFI_RESOURCE_SYSTEM_MEMORY) {
        Pieces.push_back({Hob.PhysicalStart, Hob.PhysicalStart + Hob.ResourceLength, Hob.ResourceAttribute});
      }
    }
    std::ranges::sort(Pieces);
    return Pieces;
  }
};

TEST_F(FixedAddresses, BelowAnAbsoluteTopAreGrantedOncePerPage) {
  constexpr UINT64 CODE_TOP = 64_MiB - 16_KiB;
  constexpr UINT64 CODE_BASE = CODE_TOP - 70 * 4_KiB;
  ASSERT_TRUE(Boot(64_MiB, {CODE_TOP - 4_KiB, CODE_BASE, CODE_BASE + 0x100, CODE_TOP, CODE_BASE - 4_KiB, 0}));

  // The first page below the code holds the read function, and those that were refused follow.
  EXPECT_THAT(LoadAddresses(), testing::ElementsAre(testing::_, CODE_TOP - 4_KiB, CODE_BASE, CODE_BASE - 8_KiB,
                                                    CODE_BASE - 12_KiB, CODE_BASE - 16_KiB, CODE_BASE - 20_KiB));
  EXPECT_EQ(HobListStart()->EfiMemoryBottom, CODE_TOP - MEMORY_LENGTH);
  EXPECT_EQ(SystemMemory(), (decltype(SystemMemory()){{16_MiB, 32_MiB, 0x3C03},
                                                      {32_MiB, 32_MiB + 4_KiB, 0x3C03},
                                                      {32_MiB + 4_KiB, CODE_TOP - MEMORY_LENGTH, 0x3C03},
                                                      {CODE_TOP - MEMORY_LENGTH, 64_MiB + 64_KiB, 0x3C07},
                                                      {64_MiB + 64_KiB, 128_MiB, 0x3C03}}));
}

TEST_F(FixedAddresses, CountBackFromTheTopOfSystemMemory) {
  ASSERT_TRUE(Boot(-1, {-32_KiB}));
  EXPECT_EQ(LoadAddresses().back(), 128_MiB - 64_KiB - 32_KiB);
}

TEST_F(FixedAddresses, HaltWhereTheAreaCannotLie) {
  EXPECT_ASSERTS(Boot(64_MiB + 1, {}), "should be page align");
  EXPECT_ASSERTS(Boot(128_MiB, {}), "(0x2105000, 0x7FF0000)");
  Ostrel::PcdLoadModuleAtFixAddressEnable = -1;
  EXPECT_ASSERTS(BootPei({MemoryPeimFile()}), "The System Memory is too small");
}

}  // namespace
