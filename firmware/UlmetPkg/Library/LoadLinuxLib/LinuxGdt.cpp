// The GDT of the boot protocol: flat code at selector 0x10, flat data at 0x18.

#include "LoadLinuxLib/LinuxGdt.h"

#include <Library/CpuLib.h>
#include <Library/DebugLib.h>

namespace {

constexpr UINT64 FLAT_CODE_32 = 0x00CF'9A00'0000'FFFF;
constexpr UINT64 FLAT_DATA = 0x00CF'9200'0000'FFFF;
constexpr UINT64 TASK_STATE = 0x0080'8900'0000'0000;

constexpr UINT64 GDT_TEMPLATE[] = {0, 0, FLAT_CODE_32, FLAT_DATA, TASK_STATE, 0, 0};

}  // namespace

// Pool is aligned to 8 bytes, as descriptors should be.
PoolPtr<void> KernelGdtPrepare() {
  PoolPtr<void> Gdt{PoolAllocateRuntimeCopy(sizeof(GDT_TEMPLATE), GDT_TEMPLATE)};
  ASSERT(Gdt != nullptr, "mGdt != ((void *) 0)");
  return Gdt;
}

// No segment register is reloaded: the code descriptor is a 32-bit one, and taking it would leave long mode. The
// kernel brings its own table before it loads any.
void KernelDescriptorTablesLoad(const void* Gdt) {
  const X86_TABLE_REGISTER Gdtr{.Limit = sizeof(GDT_TEMPLATE) - 1, .Base = AddressOf(Gdt)};
  const X86_TABLE_REGISTER Idtr{};
  X86WriteGdtr(&Gdtr);
  X86WriteIdtr(&Idtr);
}
