// The direct kernel boot, as the kernel finds the machine. Offsets are those of Linux's boot protocol.

#include <Library/ByteReader.h>
#include <Library/LoadLinuxLib.h>
#include <Protocol/GraphicsOutput.h>

#include "PlatformBdsLib/QemuKernel.h"
#include "Support/BootTest.h"
#include "Support/FwCfgDevice.h"

namespace {

using testing::Each;
using testing::ElementsAre;
using testing::FieldsAre;

struct [[gnu::packed]] RANGE {
  UINT64 Start;
  UINT64 Size;
  UINT32 Type;
};

class KernelBoot : public PlatformTest {
 protected:
  KernelBoot() {
    Put<UINT16>(0x1FE, 0xAA55);
    Put<UINT8>(0x201, 0x6A);
    Put(0x202, Signature32("HdrS"));
    Put<UINT16>(0x206, 0x020F);
    Put<UINT32>(0x22C, 100_MiB - 1);
    Put<UINT32>(0x230, 2_MiB);
    Put<UINT16>(0x236, 1);
    Put<UINT32>(0x260, 5_MiB);
    FwCfgLibInit(gImageHandle, gST);
  }

  template <typename T>
  void Put(UINTN Offset, T Value) {
    CopyMem(&Setup.at(Offset), &Value, sizeof(Value));
  }

  void Offer(FW_CFG_ITEM SizeItem, FW_CFG_ITEM DataItem, Bytes Data) {
    Qemu.SetItem(SizeItem, BytesOf(static_cast<UINT32>(Data.size())));
    Qemu.SetItem(DataItem, Data);
  }

  // Success when the kernel was entered.
  EFI_STATUS Start() {
    Offer(FW_CFG_SETUP_SIZE, FW_CFG_SETUP_DATA, Setup);
    Offer(FW_CFG_KERNEL_SIZE, FW_CFG_KERNEL_DATA, Kernel);
    EFI_STATUS Status = EFI_SUCCESS;
    Host::RunUntilStop([&] { Status = KernelBootFromFwCfg(); });
    return Status;
  }

  static ByteVector ZeroPage(UINTN From, UINTN To) {
    return ToVector(BytesAt(Host::gMachine.KernelBootParams, 4_KiB).subspan(From, To - From));
  }

  template <typename T = UINT32>
  static T Field(UINTN Offset) {
    return ReadAt<T>(ZeroPage(0, 4_KiB), Offset).value();
  }

  static std::vector<std::tuple<UINT64, UINT64, UINT32>> E820() {
    std::vector<std::tuple<UINT64, UINT64, UINT32>> Ranges;
    for (UINTN Index = 0; Index < Field<UINT8>(0x1E8); ++Index) {
      const auto Range = Field<RANGE>(0x2D0 + Index * sizeof(RANGE));
      Ranges.emplace_back(UINT64{Range.Start}, UINT64{Range.Size}, UINT32{Range.Type});
    }
    return Ranges;
  }

  static EFI_STATUS Take(EFI_PHYSICAL_ADDRESS Address, UINTN Size, EFI_MEMORY_TYPE Type = EfiLoaderData) {
    return gBS->AllocatePages(AllocateAddress, Type, SizeToPages(Size), &Address);
  }

  // The map changes just before that many attempts to exit boot services.
  static void SpoilExits(UINTN Count) {
    static UINTN Left = Count;
    static const auto Exit = gBS->ExitBootServices;
    gBS->ExitBootServices = [](EFI_HANDLE Image, UINTN Key) {
      if (Left != 0) {
        EXPECT_SUCCESS(Take(200_MiB + --Left * 4_KiB, 4_KiB, EfiACPIMemoryNVS));
      }
      return Exit(Image, Key);
    };
  }

  FwCfgDevice Qemu;
  ByteVector Setup = ByteVector(5_KiB, 0xCC);
  ByteVector Kernel = ByteVector(9_KiB, 0x4B);
};

TEST_F(KernelBoot, ThePiecesLieWhereTheZeroPageSays) {
  const ByteVector Initrd(5000, 0x1D);
  Offer(FW_CFG_INITRD_SIZE, FW_CFG_INITRD_DATA, Initrd);
  Offer(FW_CFG_COMMAND_LINE_SIZE, FW_CFG_COMMAND_LINE_DATA, TextBytes("console=ttyS0"));
  ASSERT_SUCCESS(Take(18_MiB, 4_KiB));
  const UINTN SystemTable = AddressOf(gST);
  ASSERT_SUCCESS(Start());

  // The places from 4 to 12 MiB touch the boot volume, and that at 16 MiB the page above.
  EXPECT_EQ(Field(0x214), 20_MiB);
  EXPECT_EQ(Host::gMachine.KernelEntry, 20_MiB + 0x200);
  EXPECT_EQ(ToVector(BytesAt(PointerTo(20_MiB), Kernel.size())), Kernel);
  EXPECT_EQ(Field(0x218), 100_MiB - 8_KiB);
  EXPECT_EQ(ToVector(BytesAt(PointerTo(Field(0x218)), Field(0x21C))), Initrd);
  EXPECT_LT(Field(0x228), 640_KiB);
  EXPECT_STREQ(PointerTo<char>(Field(0x228)), "console=ttyS0");
  EXPECT_EQ(Field(0x1C0), Signature32("EL64"));
  EXPECT_EQ(UINT64{Field(0x1D8)} << 32 | Field(0x1C4), SystemTable);

  EXPECT_FALSE(Host::gMachine.InterruptsEnabled);
  EXPECT_EQ(+Host::gMachine.Idtr.Limit, 0);
  EXPECT_EQ(+Host::gMachine.Gdtr.Limit, 55);
  EXPECT_THAT(ToVector(BytesAt(PointerTo(Host::gMachine.Gdtr.Base + 0x18), 8)),
              ElementsAre(0xFF, 0xFF, 0, 0, 0, 0x92, 0xCF, 0));
}

TEST_F(KernelBoot, OnlyTheHeaderOfTheFileIsLeftInTheZeroPage) {
  ASSERT_SUCCESS(Start());
  EXPECT_THAT(ZeroPage(0, 0x1C0), Each(0));
  EXPECT_THAT(ZeroPage(0x1E9, 0x1F2), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 0xCC));
  EXPECT_EQ(Field<UINT8>(0x26B), 0xCC);
  EXPECT_THAT(ZeroPage(0x26C, 0x2D0), Each(0));
  EXPECT_THAT(ZeroPage(0xCD0, 0x1000), Each(0));
  EXPECT_EQ(Field(0x218) | Field(0x21C) | Field(0x228), 0U);
}

TEST_F(KernelBoot, AHeaderThatIsNotThatOfA64BitKernelIsRefused) {
  const ByteVector Good = Setup;
  const std::pair<UINTN, UINT16> FAULTS[] = {{0x1FE, 0x55AA}, {0x204, 0}, {0x206, 0x0204}, {0x236, 0xFFFE}};
  for (const auto& [Offset, Value] : FAULTS) {
    Put(Offset, Value);
    EXPECT_EQ(Start(), EFI_UNSUPPORTED) << Offset;
    Setup = Good;
  }
  Setup.resize(4_KiB - 1);
  EXPECT_EQ(Start(), EFI_UNSUPPORTED);
  Kernel.clear();
  EXPECT_EQ(Start(), EFI_NOT_FOUND);
}

// The byte at 0x201 says where the header ends, and the zero page is cleared from there.
TEST_F(KernelBoot, AHeaderMustHoldTheFieldsThatTheLoaderWrites) {
  Offer(FW_CFG_INITRD_SIZE, FW_CFG_INITRD_DATA, ByteVector(100, 0x1D));
  Offer(FW_CFG_COMMAND_LINE_SIZE, FW_CFG_COMMAND_LINE_DATA, TextBytes("quiet"));
  Put<UINT8>(0x201, 0x29);
  EXPECT_EQ(Start(), EFI_UNSUPPORTED);
  Put<UINT8>(0x201, 0x2A);
  ASSERT_SUCCESS(Start());
  EXPECT_STREQ(PointerTo<char>(Field(0x228)), "quiet");
  EXPECT_EQ(Field(0x21C), 100U);
  EXPECT_NE(Field(0x218), 0U);
}

TEST_F(KernelBoot, OldHeadersAreNotAskedWhatTheyDoNotKnow) {
  Put<UINT16>(0x236, 0);
  Put<UINT16>(0x206, 0x020B);
  EXPECT_EQ(KernelMemorySize(Setup.data(), 1000), 5_MiB);
  Put<UINT16>(0x206, 0x020A);
  EXPECT_EQ(KernelMemorySize(Setup.data(), 1000), 3000U);
}

TEST_F(KernelBoot, AKernelLargerThanItsHeaderAdmitsOverwritesNothing) {
  Put<UINT32>(0x260, 1);
  ASSERT_SUCCESS(Take(4_MiB + 8_KiB, 4_KiB));
  ASSERT_SUCCESS(Start());
  EXPECT_EQ(Field(0x214), 16_MiB);
}

TEST_F(KernelBoot, AFailedLoadGivesItsPagesBack) {
  Put<UINT32>(0x22C, 4_KiB);
  Offer(FW_CFG_INITRD_SIZE, FW_CFG_INITRD_DATA, ByteVector(8_KiB));
  EXPECT_EQ(Start(), EFI_OUT_OF_RESOURCES);
  EXPECT_SUCCESS(Take(16_MiB, 5_MiB));
}

TEST_F(KernelBoot, NeighbouringMemoryOfOneKindIsOneRange) {
  UINTN Address = 64_MiB;
  for (const EFI_MEMORY_TYPE Type :
       {EfiRuntimeServicesCode, EfiReservedMemoryType, EfiACPIReclaimMemory, EfiACPIMemoryNVS, EfiUnusableMemory,
        EFI_MEMORY_TYPE{0x8000'0000}, EfiBootServicesCode}) {
    ASSERT_SUCCESS(Take(std::exchange(Address, Address + 1_MiB), 1_MiB, Type));
  }
  ASSERT_SUCCESS(Start());
  auto Ranges = E820();
  Ranges.resize(7);
  EXPECT_THAT(Ranges, ElementsAre(FieldsAre(testing::_, testing::_, 1), FieldsAre(1_MiB, 63_MiB, 1),
                                  FieldsAre(64_MiB, 2_MiB, 2), FieldsAre(66_MiB, 1_MiB, 3), FieldsAre(67_MiB, 1_MiB, 4),
                                  FieldsAre(68_MiB, 1_MiB, 5), FieldsAre(70_MiB, testing::Gt(1_MiB), 1)));
}

TEST_F(KernelBoot, AMapOfTooManyRangesIsCut) {
  for (UINTN Index = 0; Index < 70; ++Index) {
    ASSERT_SUCCESS(Take(64_MiB + Index * 8_KiB, 4_KiB, EfiReservedMemoryType));
  }
  ASSERT_SUCCESS(Start());
  EXPECT_EQ(E820().size(), 128U);
  EXPECT_THAT(ZeroPage(0xCD0, 0x1000), Each(0));
}

TEST_F(KernelBoot, AStaleMapIsReadAgain) {
  SpoilExits(1);
  ASSERT_SUCCESS(Start());
  EXPECT_THAT(E820(), testing::Contains(FieldsAre(200_MiB, 4_KiB, 4)).Times(1));
  EXPECT_THAT(E820(), testing::Contains(FieldsAre(1_MiB, testing::_, 1)).Times(1));
}

TEST_F(KernelBoot, NoKernelIsEnteredWhileBootServicesLive) {
  SpoilExits(2);
  EXPECT_EQ(Start(), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Host::gMachine.KernelEntry, 0U);
}

struct SCREEN_CASE {
  EFI_GRAPHICS_PIXEL_FORMAT Format;
  UINT16 Depth;
  UINT16 LineLength;
  ByteVector SizesAndPositions;
};

class KernelScreen : public KernelBoot, public testing::WithParamInterface<SCREEN_CASE> {};

TEST_P(KernelScreen, IsDescribedFromTheGraphicsMode) {
  static EFI_GRAPHICS_OUTPUT_MODE_INFORMATION Info{0, 800, 600, GetParam().Format, {0xF800, 0x7E0, 0x1F, 0}, 1024};
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE Mode{.FrameBufferBase = 2_GiB, .FrameBufferSize = 3_MiB};
  const EFI_GRAPHICS_OUTPUT_PROTOCOL Broken{.QueryMode = Unsupported, .Mode = &Mode};
  EFI_GRAPHICS_OUTPUT_PROTOCOL Working = Broken;
  Working.QueryMode = [](auto*, UINT32, UINTN*, EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** Copy) {
    *Copy = PoolNew<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION>(Info).release();
    return EFI_SUCCESS;
  };
  InstallOnNewHandle(&Broken);
  InstallOnNewHandle(&Working);
  ASSERT_SUCCESS(Start());

  EXPECT_EQ(Field<UINT8>(0x0F), 0x70);
  EXPECT_THAT((Field<std::array<UINT16, 3>>(0x12)), ElementsAre(800, 600, GetParam().Depth));
  EXPECT_THAT((Field<std::array<UINT32, 2>>(0x18)), ElementsAre(2_GiB, 3_MiB));
  EXPECT_EQ(Field<UINT16>(0x24), GetParam().LineLength);
  EXPECT_EQ(ZeroPage(0x26, 0x2E), GetParam().SizesAndPositions);
  EXPECT_EQ(Field<UINT16>(0x32), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, KernelScreen,
    testing::Values(SCREEN_CASE{PixelRedGreenBlueReserved8BitPerColor, 32, 4096, {8, 0, 8, 8, 8, 16, 8, 24}},
                    SCREEN_CASE{PixelBlueGreenRedReserved8BitPerColor, 32, 4096, {8, 16, 8, 8, 8, 0, 8, 24}},
                    SCREEN_CASE{PixelBitMask, 16, 2048, {5, 11, 6, 5, 5, 0, 0, 0}},
                    SCREEN_CASE{PixelBltOnly, 4, 400, ByteVector(8)}));

}  // namespace
