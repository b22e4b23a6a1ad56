// Processor helpers that are built from the instructions of Hardware.h.
#pragma once

#include <Base.h>
#include <Library/Hardware.h>

bool InterruptStateGet();
bool InterruptStateSet(bool InterruptState);

// Returns the state to give back to InterruptStateSet.
bool InterruptsSaveAndDisable();

// Holds interrupts off for a scope.
class [[nodiscard]] InterruptGuard {
 public:
  InterruptGuard() : WereEnabled{InterruptsSaveAndDisable()} {}
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
  ~InterruptGuard() { InterruptStateSet(WereEnabled); }

 private:
  bool WereEnabled;
};

void X86WriteGdtr(const X86_TABLE_REGISTER* Gdtr);
void X86WriteIdtr(const X86_TABLE_REGISTER* Idtr);
void X86ReadIdtr(X86_TABLE_REGISTER* Idtr);

// For leaves without sub-leaves. Each output may be null. Returns Index.
UINT32 CpuidExecute(UINT32 Index, UINT32* Eax, UINT32* Ebx, UINT32* Ecx, UINT32* Edx);

// Flushes the translation buffers.
void Cr3Reload();

void CacheEnable();
void CacheDisable();

// To be called on code that has just been written. Returns Address.
void* CacheInvalidateCodeRange(void* Address, UINTN Length);
