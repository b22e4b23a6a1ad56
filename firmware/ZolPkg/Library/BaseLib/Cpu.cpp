// The interrupt flag, descriptor tables, CPUID and the caches.

#include <Library/CpuLib.h>
#include <Library/DebugLib.h>

namespace {

constexpr UINTN CR0_NOT_WRITE_THROUGH = 1 << 29;
constexpr UINTN CR0_CACHE_DISABLE = 1 << 30;

void StoreIfWanted(UINT32* Output, UINT32 Value) {
  if (Output != nullptr) {
    *Output = Value;
  }
}

}  // namespace

bool InterruptStateGet() {
  return (FlagsRead() & FLAGS_INTERRUPT_ENABLE) != 0;
}

bool InterruptStateSet(bool InterruptState) {
  if (InterruptState) {
    InterruptsEnable();
  } else {
    InterruptsDisable();
  }
  return InterruptState;
}

bool InterruptsSaveAndDisable() {
  const bool InterruptState = InterruptStateGet();
  InterruptsDisable();
  return InterruptState;
}

void X86WriteGdtr(const X86_TABLE_REGISTER* Gdtr) {
  ASSERT(Gdtr != nullptr);
  GdtrLoadRaw(Gdtr);
}

void X86WriteIdtr(const X86_TABLE_REGISTER* Idtr) {
  ASSERT(Idtr != nullptr);
  IdtrLoadRaw(Idtr);
}

void X86ReadIdtr(X86_TABLE_REGISTER* Idtr) {
  ASSERT(Idtr != nullptr);
  IdtrReadRaw(Idtr);
}

UINT32 CpuidExecute(UINT32 Index, UINT32* Eax, UINT32* Ebx, UINT32* Ecx, UINT32* Edx) {
  const CPUID_RESULT Result = CpuidRaw(Index);
  StoreIfWanted(Eax, Result.Eax);
  StoreIfWanted(Ebx, Result.Ebx);
  StoreIfWanted(Ecx, Result.Ecx);
  StoreIfWanted(Edx, Result.Edx);
  return Index;
}

void Cr3Reload() {
  Cr3Write(Cr3Read());
}

void CacheEnable() {
  CacheWriteBackAndInvalidate();
  Cr0Write(Cr0Read() & ~(CR0_CACHE_DISABLE | CR0_NOT_WRITE_THROUGH));
}

void CacheDisable() {
  Cr0Write((Cr0Read() | CR0_CACHE_DISABLE) & ~CR0_NOT_WRITE_THROUGH);
  CacheWriteBackAndInvalidate();
}
