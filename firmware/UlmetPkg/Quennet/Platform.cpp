// Quennet's entry, and what it publishes besides memory.

#include "Quennet/Platform.h"

#include <Guid/MemoryTypeInfo.h>
#include <IndustryStandard/Piix4.h>
#include <Library/CmosLib.h>
#include <Library/DebugLib.h>
#include <Library/IoLib.h>
#include <Library/PciLib.h>
#include <Library/PeiMemoryAllocationLib.h>
#include <Library/PeiPcdLib.h>
#include <Library/PeiServicesLib.h>
#include <Library/TimerLib.h>
#include <Ppi/MasterBootMode.h>

#include <algorithm>

#include "Quennet/ResourceHobs.h"

namespace Quennet {
namespace {

constexpr UINT8 CMOS_REGISTER_COUNT = 0x80;
constexpr UINT8 CMOS_REGISTERS_PER_LINE = 16;

constexpr UINT64 PCI_IO_BASE = 0xC000;
constexpr UINT64 PCI_IO_SIZE = 0x4000;
constexpr UINT64 LOWEST_MMIO_HOLE_START = 2_GiB;
constexpr UINT64 IO_APIC_BASE = 0xFEC0'0000;
constexpr UINT64 HPET_BASE = 0xFED0'0000;

constexpr UINTN SYSTEM_CONTROL_PORT_A = 0x92;
constexpr UINT8 A20_GATE = 0x02;

constexpr UINT8 USUAL_MEMORY_ADDRESS_BITS = 36;
constexpr UINT8 IO_ADDRESS_BITS = 16;

constexpr MEMORY_TYPE_INFO_ENTRY MEMORY_TYPE_ESTIMATES[] = {
    {EfiACPIMemoryNVS, 4},        {EfiACPIReclaimMemory, 8},  {EfiReservedMemoryType, 4},  {EfiRuntimeServicesData, 36},
    {EfiRuntimeServicesCode, 48}, {EfiBootServicesCode, 384}, {EfiBootServicesData, 3840}, {EfiMaxMemoryType, 0},
};

constexpr EFI_PEI_PPI_DESCRIPTOR MASTER_BOOT_MODE_DESCRIPTOR{LAST_PPI, &EFI_PEI_MASTER_BOOT_MODE_PPI::Guid, nullptr};

void CmosDump() {
  DEBUG(ERRLVL_INFO, "CMOS:\n");
  for (UINT8 Line = 0; Line < CMOS_REGISTER_COUNT; Line += CMOS_REGISTERS_PER_LINE) {
    DEBUG(ERRLVL_INFO, "%02x:", Line);
    for (UINT8 Column = 0; Column < CMOS_REGISTERS_PER_LINE; ++Column) {
      DEBUG(ERRLVL_INFO, " %02x", CmosByteRead(Line + Column));
    }
    DEBUG(ERRLVL_INFO, "\n");
  }
}

// The same memory size gives the same address, which is how variables outlive a warm reset.
void VariableStoreReserve() {
  const UINTN Size = 2 * UINTN{PcdVariableStoreUnitSize};
  const UINTN Address = AddressOf(AllocRuntimePool(Size));
  DEBUG(ERRLVL_INFO, "Reserved variable store memory: 0x%lX; size: %dkb\n", Address, Size / 1_KiB);
  PcdSetUint64(PcdReservedVariableStore, Address);
}

void FirmwareVolumeHobsPublish() {
  DEBUG(ERRLVL_ERROR, "Platform PEI Firmware Volume Initialization\n");
  DEBUG(ERRLVL_ERROR, "Firmware Volume HOB: 0x%x 0x%x\n", PcdFirmwareVolumeBase, PcdFirmwareVolumeSize);
  AddVolumeHob(PcdFirmwareVolumeBase, PcdFirmwareVolumeSize);
  AddAllocationHob(PcdFirmwareVolumeBase, PcdFirmwareVolumeSize, EfiBootServicesData);
}

void PlatformMemoryMapPublish(UINT64 TopOfLowMemory) {
  AddGuidHobWithData(&MEMORY_TYPE_INFO_VENDOR_GUID, MEMORY_TYPE_ESTIMATES, sizeof(MEMORY_TYPE_ESTIMATES));
  AddResourceHob(EFI_RESOURCE_IO, IO_ATTRIBUTES, PCI_IO_BASE, PCI_IO_SIZE);
  MmioRangeHobAdd(LEGACY_HOLE_START, LEGACY_HOLE_END);
  if (TopOfLowMemory < MMIO_HOLE_END) {
    MmioRangeHobAdd(std::max(TopOfLowMemory, LOWEST_MMIO_HOLE_START), MMIO_HOLE_END);
  }
  MmioHobAdd(IO_APIC_BASE, 4_KiB);
  MmioHobAdd(HPET_BASE, 1_KiB);
  MmioHobAdd(PcdLocalApicBase, 1_MiB);
}

UINT8 MemoryAddressBits() {
  const UINT64 LastAddress = HIGH_MEMORY_BASE + HighMemorySizeRead() - 1;
  return std::max<UINT8>(USUAL_MEMORY_ADDRESS_BITS, std::bit_width(LastAddress));
}

void ChipsetMiscInit() {
  PortOr8(SYSTEM_CONTROL_PORT_A, A20_GATE);
  AddCpuHob(MemoryAddressBits(), IO_ADDRESS_BITS);
  if ((PciConfigRead8(PIIX4_PM_MISC) & PIIX4_PM_IO_ENABLE) == 0) {
    PciConfigAndThenOr32(PIIX4_PM_BASE, ~PIIX4_PM_BASE_MASK, PcdPmIoBase);
    PciConfigOr8(PIIX4_PM_COMMAND, PCI_COMMAND_IO);
    PciConfigOr8(PIIX4_PM_MISC, PIIX4_PM_IO_ENABLE);
  }
}

void BootModePublish() {
  ASSERT_EFI_ERROR(ServiceSetBootMode(BOOT_WITH_FULL_CONFIGURATION));
  ASSERT_EFI_ERROR(ServiceInstallPpi(&MASTER_BOOT_MODE_DESCRIPTOR));
}

}  // namespace

EFI_STATUS PlatformModuleEntry(EFI_PEI_FILE_HANDLE /*FileHandle*/, EFI_PEI_SERVICES** /*PeiServices*/) {
  DEBUG(ERRLVL_ERROR, "Platform PEIM Loaded\n");
  CmosDump();

  // The two steps behind it allocate pages from the memory that it installs.
  const UINT64 TopOfLowMemory = MemDetect();
  XenProbe();
  VariableStoreReserve();

  FirmwareVolumeHobsPublish();
  PlatformMemoryMapPublish(TopOfLowMemory);
  ChipsetMiscInit();
  BootModePublish();
  return EFI_SUCCESS;
}

}  // namespace Quennet
