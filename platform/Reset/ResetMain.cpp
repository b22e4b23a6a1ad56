// The first C++ to run: it brings the boot volume into RAM and hands over to the PEI foundation. It runs from the
// flash, so it has no writable globals.

#include <Library/BaseMemoryLib.h>
#include <Library/CpuLib.h>
#include <Library/DebugLib.h>
#include <Ppi/TemporaryRamSupport.h>

#include "Reset/Layout.h"
#include "Reset/Unpack.h"

extern "C" {
extern const X86_TABLE_REGISTER gResetGdtr;
EFI_STATUS TemporaryRamMigration(EFI_PEI_SERVICES** PeiServices, EFI_PHYSICAL_ADDRESS TemporaryMemoryBase,
                                 EFI_PHYSICAL_ADDRESS PermanentMemoryBase, UINTN CopySize);
}

namespace {

constexpr EFI_PEI_TEMPORARY_RAM_SUPPORT_PPI MIGRATION_PPI{TemporaryRamMigration};
constexpr EFI_PEI_PPI_DESCRIPTOR PPI_LIST[] = {
    {LAST_PPI, &MIGRATION_PPI.Guid, &MIGRATION_PPI},
};

struct DESCRIPTOR_TABLES {
  UINT64 Gdt[4];
  // PEI keeps its services pointer in the eight bytes below the IDT.
  UINT64 PeiServicesSlot;
  // No gate is present: PEI runs with interrupts off.
  UINT64 Idt[32][2];
};

void MoveDescriptorTablesToRam() {
  DESCRIPTOR_TABLES& Tables = *PointerTo<DESCRIPTOR_TABLES>(RESET_DESCRIPTOR_TABLES);
  ClearMem(&Tables, sizeof(Tables));
  CopyMem(Tables.Gdt, PointerTo(gResetGdtr.Base), sizeof(Tables.Gdt));

  const X86_TABLE_REGISTER Gdtr{sizeof(Tables.Gdt) - 1, AddressOf(Tables.Gdt)};
  const X86_TABLE_REGISTER Idtr{sizeof(Tables.Idt) - 1, AddressOf(Tables.Idt)};
  X86WriteGdtr(&Gdtr);
  X86WriteIdtr(&Idtr);
}

// The used part ends in erased bytes, at which every search stops; the memory behind it is never looked at.
void UnpackBootVolume(const FLASH_TRAILER& Trailer) {
  UINT8* Volume = PointerTo<UINT8>(BOOT_VOLUME_BASE);
  const UINT8* End = Unpack(PointerTo<UINT8>(Trailer.PackedVolumeAddress), Volume);
  DEBUG(ERRLVL_INFO, "Quarvel: boot volume of %,d bytes at 0x%08X\n", End - Volume, Volume);
}

}  // namespace

extern "C" void ResetMain() {
  MoveDescriptorTablesToRam();
  const FLASH_TRAILER& Trailer = *PointerTo<const FLASH_TRAILER>(FLASH_TRAILER_ADDRESS);
  UnpackBootVolume(Trailer);

  // It lies on the temporary stack, and so moves to permanent memory with it.
  const EFI_SEC_PEI_HAND_OFF HandOff = RESET_HAND_OFF;
  // The flash builder has relocated the foundation to where it lies in the volume.
  if (Trailer.FoundationEntry != 0) {
    const auto Foundation = reinterpret_cast<EFI_PEI_CORE_ENTRY_POINT>(UINTN{Trailer.FoundationEntry});
    DEBUG(ERRLVL_INFO, "Quarvel: entering the PEI foundation at 0x%p\n", reinterpret_cast<UINTN>(Foundation));
    Foundation(&HandOff, PPI_LIST);
  }
  DEBUG(ERRLVL_ERROR, "Quarvel: the boot volume has no PEI foundation\n");
  CpuSpinForever();
}
