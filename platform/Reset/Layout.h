// Where things lie in the flash and in early memory. The assembly code and the flash builder read this file too, so
// the addresses are macros.
#pragma once

// The flash ends at 4 GiB: the used part of the boot volume first, packed; the reset code's image and FLASH_TRAILER
// last.
#define FLASH_END 0x100000000
#define RESET_IMAGE_BASE 0xFFFFC000

// Early memory stays below the boot volume, because permanent memory can begin right behind it.
#define RESET_PAGE_TABLES 0x100000
#define RESET_DESCRIPTOR_TABLES 0x106000
#define TEMPORARY_STACK_BASE 0x110000
#define TEMPORARY_STACK_SIZE 0x8000
#define TEMPORARY_HEAP_SIZE 0x8000
#define BOOT_VOLUME_BASE 0x800000
#define BOOT_VOLUME_SIZE 0x600000

#ifndef __ASSEMBLER__

#include <Pi/PeiServices.h>

inline constexpr EFI_SEC_PEI_HAND_OFF RESET_HAND_OFF{
    .DataSize = sizeof(EFI_SEC_PEI_HAND_OFF),
    .BootFirmwareVolumeBase = BOOT_VOLUME_BASE,
    .BootFirmwareVolumeSize = BOOT_VOLUME_SIZE,
    .TemporaryRamBase = TEMPORARY_STACK_BASE,
    .TemporaryRamSize = TEMPORARY_STACK_SIZE + TEMPORARY_HEAP_SIZE,
    .PeiTemporaryRamBase = TEMPORARY_STACK_BASE + TEMPORARY_STACK_SIZE,
    .PeiTemporaryRamSize = TEMPORARY_HEAP_SIZE,
    .StackBase = TEMPORARY_STACK_BASE,
    .StackSize = TEMPORARY_STACK_SIZE,
};

// The last bytes of the flash, written by the flash builder.
struct [[gnu::packed]] FLASH_TRAILER {
  UINT32 PackedVolumeAddress;
  // Where the PEI foundation's entry point lies once the volume is unpacked; 0 when the volume has none.
  UINT32 FoundationEntry;

  // The processor starts here, 16 bytes below 4 GiB, with a near jump to the reset code's entry point.
  UINT8 JumpOpcode;
  UINT16 JumpDistance;
  UINT8 Unused[13];
};
static_assert(sizeof(FLASH_TRAILER) - offsetof(FLASH_TRAILER, JumpOpcode) == 16);

inline constexpr UINTN FLASH_TRAILER_ADDRESS = FLASH_END - sizeof(FLASH_TRAILER);

#endif
