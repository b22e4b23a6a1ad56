// Fills the zero page with the frame buffer and the memory map, and ends boot services.

#include "LoadLinuxLib/BootParams.h"

#include <Library/DebugLib.h>
#include <Library/ProtocolLib.h>
#include <Protocol/GraphicsOutput.h>

#include <optional>

namespace {

// What surrounds the header in the file is boot code and a PE header, where the protocol wants zeros.
void ClearAroundHeader(LINUX_BOOT_PARAMS& BootParams) {
  const MutableBytes Page = MutableBytesOf(BootParams);
  const UINTN HeaderEnd = LinuxHeaderEnd(BootParams);
  ClearMem(Page.data(), LINUX_HEADER_START);
  ClearMem(&Page[HeaderEnd], Page.size() - HeaderEnd);
}

// The screen

// The lowest run of set bits.
LINUX_COLOR_FIELD MaskBitRange(UINT32 Mask) {
  const int Position = Mask == 0 ? 0 : std::countr_zero(Mask);
  return {.Size = static_cast<UINT8>(std::countr_one(Mask >> Position)), .Position = static_cast<UINT8>(Position)};
}

// Nothing for a mode without a frame buffer.
std::optional<EFI_PIXEL_BITMASK> PixelMasksOf(const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION& Info) {
  switch (Info.PixelFormat) {
    case PixelRedGreenBlueReserved8BitPerColor:
      return EFI_PIXEL_BITMASK{0x0000'00FF, 0x0000'FF00, 0x00FF'0000, 0xFF00'0000};
    case PixelBlueGreenRedReserved8BitPerColor:
      return EFI_PIXEL_BITMASK{0x00FF'0000, 0x0000'FF00, 0x0000'00FF, 0xFF00'0000};
    case PixelBitMask: return Info.PixelInformation;
    default: return std::nullopt;
  }
}

void DescribePixels(LINUX_SCREEN_INFO& Screen, const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION& Info) {
  const std::optional<EFI_PIXEL_BITMASK> Masks = PixelMasksOf(Info);
  if (!Masks) {
    constexpr UINT16 SIXTEEN_COLORS = 4;
    Screen.Depth = SIXTEEN_COLORS;
    Screen.LineLength = Screen.Width * SIXTEEN_COLORS / 8;
    return;
  }
  Screen.Red = MaskBitRange(Masks->RedMask);
  Screen.Green = MaskBitRange(Masks->GreenMask);
  Screen.Blue = MaskBitRange(Masks->BlueMask);
  Screen.Reserved = MaskBitRange(Masks->ReservedMask);
  Screen.Depth = Screen.Red.Size + Screen.Green.Size + Screen.Blue.Size + Screen.Reserved.Size;
  Screen.LineLength = static_cast<UINT16>(Info.PixelsPerScanLine * Screen.Depth / 8);
}

EFI_STATUS ScreenInfoFromGop(LINUX_SCREEN_INFO& Screen, EFI_GRAPHICS_OUTPUT_PROTOCOL* Gop) {
  PoolPtr<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION> Info;
  UINTN InfoSize = 0;
  RETURN_IF_ERROR(Gop->QueryMode(Gop, Gop->Mode->Mode, &InfoSize, OutPtr{Info}));
  Screen.VideoType = LINUX_VIDEO_TYPE_EFI;
  Screen.Width = static_cast<UINT16>(Info->HorizontalResolution);
  Screen.Height = static_cast<UINT16>(Info->VerticalResolution);
  Screen.FrameBufferBase = static_cast<UINT32>(Gop->Mode->FrameBufferBase);
  Screen.FrameBufferSize = static_cast<UINT32>(Gop->Mode->FrameBufferSize);
  Screen.Pages = 1;
  DescribePixels(Screen, *Info);
  return EFI_SUCCESS;
}

EFI_STATUS ScreenInfoSetup(LINUX_BOOT_PARAMS& BootParams) {
  for (const auto [Handle, Gop] : HandlesWith<EFI_GRAPHICS_OUTPUT_PROTOCOL>()) {
    if (!EFI_ERROR(ScreenInfoFromGop(BootParams.ScreenInfo, Gop))) {
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

// Memory

struct MEMORY_MAP {
  void* Descriptors = nullptr;
  UINTN Size = 0;
  UINTN Key = 0;
  UINTN DescriptorSize = 0;
  UINT32 DescriptorVersion = 0;

  EFI_STATUS ReadInto(void* Buffer, UINTN Capacity) {
    Descriptors = Buffer;
    Size = Capacity;
    return gBS->GetMemoryMap(&Size, static_cast<EFI_MEMORY_DESCRIPTOR*>(Buffer), &Key, &DescriptorSize,
                             &DescriptorVersion);
  }
};

E820_TYPE E820TypeOf(EFI_MEMORY_TYPE Type) {
  switch (Type) {
    case EfiLoaderCode:
    case EfiLoaderData:
    case EfiBootServicesCode:
    case EfiBootServicesData:
    case EfiConventionalMemory: return E820_RAM;
    case EfiACPIReclaimMemory: return E820_ACPI;
    case EfiACPIMemoryNVS: return E820_NVS;
    case EfiUnusableMemory: return E820_UNUSABLE;
    default: return E820_RESERVED;
  }
}

// False when the table is full.
bool AddE820Entry(LINUX_BOOT_PARAMS& BootParams, const E820_ENTRY& Entry) {
  UINT8& Count = BootParams.E820Entries;
  if (Count != 0) {
    if (E820_ENTRY& Last = BootParams.E820Map[Count - 1];
        Last.Type == Entry.Type && Last.Address + Last.Size == Entry.Address) {
      Last.Size += Entry.Size;
      return true;
    }
  }
  if (Count == std::size(BootParams.E820Map)) {
    return false;
  }
  BootParams.E820Map[Count++] = Entry;
  return true;
}

void FillE820Table(LINUX_BOOT_PARAMS& BootParams, const MEMORY_MAP& Map) {
  BootParams.E820Entries = 0;
  for (UINTN Index = 0; Index < Map.Size / Map.DescriptorSize; ++Index) {
    const auto& Range = *PointerTo<EFI_MEMORY_DESCRIPTOR>(AddressOf(Map.Descriptors) + Index * Map.DescriptorSize);
    if (Range.NumberOfPages == 0) {
      continue;
    }
    if (Range.Type >= EfiMaxMemoryType) {
      DEBUG(ERRLVL_ERROR, "Invalid EFI memory descriptor type (0x%x)!\n", Range.Type);
    } else if (!AddE820Entry(BootParams,
                             {Range.PhysicalStart, PagesToSize(Range.NumberOfPages), E820TypeOf(Range.Type)})) {
      return;
    }
  }
}

LINUX_EFI_INFO EfiInfoOf(const MEMORY_MAP& Map) {
  return {
      .LoaderSignature = LINUX_EFI64_SIGNATURE,
      .SystemTable = LowHalfOf(gST),
      .DescriptorSize = static_cast<UINT32>(Map.DescriptorSize),
      .DescriptorVersion = Map.DescriptorVersion,
      .MemoryMap = LowHalfOf(Map.Descriptors),
      .MemoryMapSize = static_cast<UINT32>(Map.Size),
      .SystemTableHigh = HighHalfOf(gST),
      .MemoryMapHigh = HighHalfOf(Map.Descriptors),
  };
}

// Allocating the buffer makes the map grow, so it gets a page to spare.
UINTN MemoryMapCapacity() {
  MEMORY_MAP Map;
  UINT8 TooSmall = 0;
  const EFI_STATUS Status = Map.ReadInto(&TooSmall, sizeof(TooSmall));
  ASSERT(Status == EFI_BUFFER_TOO_SMALL, "Status == ((RETURN_STATUS)(0x8000000000000000ULL | (5)))");
  return Map.Size + EFI_PAGE_SIZE;
}

// Nothing may be allocated between reading the map and the exit.
EFI_STATUS DescribeMemoryAndExit(LINUX_BOOT_PARAMS& BootParams, void* Buffer, UINTN Capacity) {
  MEMORY_MAP Map;
  ASSERT_EFI_ERROR(Map.ReadInto(Buffer, Capacity));
  FillE820Table(BootParams, Map);
  BootParams.EfiInfo = EfiInfoOf(Map);
  return gBS->ExitBootServices(gImageHandle, Map.Key);
}

EFI_STATUS BuildE820Map(LINUX_BOOT_PARAMS& BootParams) {
  const UINTN Capacity = MemoryMapCapacity();
  void* MemoryMap = PoolAllocate(Capacity);
  ASSERT(MemoryMap != nullptr);
  EFI_STATUS Status = DescribeMemoryAndExit(BootParams, MemoryMap, Capacity);
  // An event that ran in between may have changed the map.
  if (EFI_ERROR(Status)) {
    Status = DescribeMemoryAndExit(BootParams, MemoryMap, Capacity);
  }
  // Otherwise the kernel has the buffer now.
  if (EFI_ERROR(Status)) {
    PoolFree(MemoryMap);
  }
  return Status;
}

}  // namespace

EFI_STATUS BootParamsSetup(const void* KernelStart, LINUX_BOOT_PARAMS& BootParams) {
  ClearAroundHeader(BootParams);
  ScreenInfoSetup(BootParams);
  BootParams.Code32Start = LowHalfOf(KernelStart);
  return BuildE820Map(BootParams);
}
