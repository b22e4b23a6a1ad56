// The Linux x86 boot protocol: the "zero page" through which a loader describes the machine to the kernel.
//
// Only the fields that this firmware reads or writes have names.
#pragma once

#include <Base.h>

inline constexpr UINT16 LINUX_BOOT_FLAG = 0xAA55;
inline constexpr UINT32 LINUX_HEADER_MAGIC = Signature32("HdrS");
inline constexpr UINT32 LINUX_EFI64_SIGNATURE = Signature32("EL64");

inline constexpr UINT16 LINUX_XLOAD_KERNEL_64 = 0x1;
inline constexpr UINTN LINUX_64_BIT_ENTRY_OFFSET = 0x200;

inline constexpr UINT8 LINUX_VIDEO_TYPE_EFI = 0x70;

struct LINUX_COLOR_FIELD {
  UINT8 Size;
  UINT8 Position;
};

struct [[gnu::packed]] LINUX_SCREEN_INFO {
  UINT8 Unused00[0x0F];
  UINT8 VideoType;
  UINT8 Unused10[2];
  UINT16 Width;
  UINT16 Height;
  UINT16 Depth;
  UINT32 FrameBufferBase;
  UINT32 FrameBufferSize;
  UINT8 Unused20[4];
  UINT16 LineLength;
  LINUX_COLOR_FIELD Red;
  LINUX_COLOR_FIELD Green;
  LINUX_COLOR_FIELD Blue;
  LINUX_COLOR_FIELD Reserved;
  UINT8 Unused2E[4];
  UINT16 Pages;
  UINT8 Unused34[12];
};
static_assert(sizeof(LINUX_SCREEN_INFO) == 64 && offsetof(LINUX_SCREEN_INFO, Red) == 0x26);

struct [[gnu::packed]] LINUX_EFI_INFO {
  UINT32 LoaderSignature;
  UINT32 SystemTable;
  UINT32 DescriptorSize;
  UINT32 DescriptorVersion;
  UINT32 MemoryMap;
  UINT32 MemoryMapSize;
  UINT32 SystemTableHigh;
  UINT32 MemoryMapHigh;
};

enum E820_TYPE : UINT32 { E820_RAM = 1, E820_RESERVED, E820_ACPI, E820_NVS, E820_UNUSABLE };

struct [[gnu::packed]] E820_ENTRY {
  UINT64 Address;
  UINT64 Size;
  E820_TYPE Type;
};

// The setup header, which the kernel's file brings along, begins here. It ends where its jump instruction leads.
inline constexpr UINTN LINUX_HEADER_START = 0x1F1;

struct [[gnu::packed]] LINUX_BOOT_PARAMS {
  LINUX_SCREEN_INFO ScreenInfo;
  UINT8 Unused040[0x1C0 - 0x040];
  LINUX_EFI_INFO EfiInfo;
  UINT8 Unused1E0[8];
  UINT8 E820Entries;
  UINT8 Unused1E9[0x1FE - 0x1E9];
  UINT16 BootFlag;
  UINT8 JumpOpcode;
  UINT8 JumpDistance;
  UINT32 HeaderMagic;
  UINT16 Version;
  UINT8 Unused208[12];
  UINT32 Code32Start;
  UINT32 RamDiskImage;
  UINT32 RamDiskSize;
  UINT8 Unused220[8];
  UINT32 CommandLine;
  UINT32 InitrdAddressMax;
  UINT32 KernelAlignment;
  UINT8 Unused234[2];
  UINT16 XLoadFlags;
  UINT8 Unused238[0x260 - 0x238];
  UINT32 InitSize;
  UINT8 Unused264[0x2D0 - 0x264];
  E820_ENTRY E820Map[128];
  UINT8 UnusedCD0[0x1000 - 0xCD0];
};
static_assert(sizeof(LINUX_BOOT_PARAMS) == EFI_PAGE_SIZE);
static_assert(offsetof(LINUX_BOOT_PARAMS, E820Entries) == 0x1E8 && offsetof(LINUX_BOOT_PARAMS, Code32Start) == 0x214);
static_assert(offsetof(LINUX_BOOT_PARAMS, XLoadFlags) == 0x236 && offsetof(LINUX_BOOT_PARAMS, E820Map) == 0x2D0);

// The offset just past the setup header: the jump at its start leads there.
inline UINTN LinuxHeaderEnd(const LINUX_BOOT_PARAMS& Params) {
  return offsetof(LINUX_BOOT_PARAMS, HeaderMagic) + Params.JumpDistance;
}
