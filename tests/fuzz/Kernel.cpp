// A kernel given with -kernel is either entered as its boot protocol demands, or refused with all memory given back.
//
// An input is the sizes of the four pieces, followed by the setup header.
#include <IndustryStandard/LinuxBoot.h>
#include <Library/ByteReader.h>

#include "Fuzz.h"
#include "PlatformBdsLib/QemuKernel.h"
#include "Support/BootTest.h"
#include "Support/FwCfgDevice.h"

namespace {

using Fuzz::Blob;

constexpr UINT64 MEMORY_SIZE = 64_MiB;

struct SIZES {
  UINT32 Setup;
  UINT32 Kernel;
  UINT32 CommandLine;
  UINT32 Initrd;
};

std::optional<FwCfgDevice> mFwCfg;

// A piece comes in byte by byte, so it is either small or too large to be read at all.
UINT32 Announce(FW_CFG_ITEM Item, UINT32 Wanted) {
  const UINT32 Size = Wanted >= MEMORY_SIZE ? Wanted : Wanted % 9_KiB;
  mFwCfg->SetItem(Item, BytesOf(Size));
  return Size;
}

UINTN MemoryMapSize() {
  UINTN Size = 0, Key = 0, DescriptorSize = 0;
  UINT32 Version = 0;
  gBS->GetMemoryMap(&Size, nullptr, &Key, &DescriptorSize, &Version);
  return Size;
}

Blob InputFor(UINT16 Version, const SIZES& Sizes) {
  const LINUX_BOOT_PARAMS Params{.BootFlag = LINUX_BOOT_FLAG,
                                 .JumpDistance = 0x6A,
                                 .HeaderMagic = LINUX_HEADER_MAGIC,
                                 .Version = Version,
                                 .InitrdAddressMax = 0x7FFF'FFFF,
                                 .KernelAlignment = 2_MiB,
                                 .XLoadFlags = LINUX_XLOAD_KERNEL_64,
                                 .InitSize = 8_MiB};
  const Bytes UpToInitSize = BytesOf(Params).first(offsetof(LINUX_BOOT_PARAMS, InitSize) + sizeof(Params.InitSize));
  return Fuzz::Concatenated({BytesOf(Sizes), UpToInitSize.subspan(LINUX_HEADER_START)});
}

}  // namespace

void Fuzz::Prepare() {
  Start<BootTest>(HOST_CORE_OPTIONS{.LowMemory = MEMORY_SIZE});
  mFwCfg.emplace();
  FwCfgLibInit(gImageHandle, gST);
}

std::vector<Blob> Fuzz::Seeds() {
  return {InputFor(0x020F, {4_KiB, 1_KiB, 20, 100}), InputFor(0x0205, {4_KiB, 1_KiB, 0, 0})};
}

void Fuzz::Run(Bytes Input) {
  ByteReader Reader{Input};
  const auto Wanted = Reader.Read<SIZES>();
  mFwCfg->SetItem(FW_CFG_SETUP_DATA, Concatenated({Blob(LINUX_HEADER_START), Reader.Rest()}));
  const SIZES Sizes{Announce(FW_CFG_SETUP_SIZE, Wanted.Setup), Announce(FW_CFG_KERNEL_SIZE, Wanted.Kernel),
                    Announce(FW_CFG_COMMAND_LINE_SIZE, Wanted.CommandLine),
                    Announce(FW_CFG_INITRD_SIZE, Wanted.Initrd)};

  const UINTN MapSize = MemoryMapSize();
  if (!Host::RunUntilStop(KernelBootFromFwCfg)) {
    EXPECT_EQ(MemoryMapSize(), MapSize);
    return;
  }
  const auto& Params = *static_cast<const LINUX_BOOT_PARAMS*>(Host::gMachine.KernelBootParams);
  EXPECT_EQ(Host::gMachine.KernelEntry, Params.Code32Start + LINUX_64_BIT_ENTRY_OFFSET);
  EXPECT_LE(UINT64{Params.Code32Start} + Sizes.Kernel, MEMORY_SIZE);
  EXPECT_LE(UINT64{Params.RamDiskImage} + Sizes.Initrd, MEMORY_SIZE);
  EXPECT_NE(UINT8{Params.E820Entries}, 0);
}
