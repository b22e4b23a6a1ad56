// Hardware.h as the x86-64 instructions themselves.

#include <Library/Hardware.h>

namespace {

// The memory clobbers keep a device from being started before its buffer is written, or read before it is done.
template <typename T>
T In(UINT16 Port) {
  T Value;
  asm volatile("in %1, %0" : "=a"(Value) : "d"(Port) : "memory");
  return Value;
}

template <typename T>
void Out(UINT16 Port, T Value) {
  asm volatile("out %0, %1" : : "a"(Value), "d"(Port) : "memory");
}

}  // namespace

UINT8 PortReadRaw8(UINT16 Port) {
  return In<UINT8>(Port);
}
UINT16 PortReadRaw16(UINT16 Port) {
  return In<UINT16>(Port);
}
UINT32 PortReadRaw32(UINT16 Port) {
  return In<UINT32>(Port);
}
void PortWriteRaw8(UINT16 Port, UINT8 Value) {
  Out(Port, Value);
}
void PortWriteRaw16(UINT16 Port, UINT16 Value) {
  Out(Port, Value);
}
void PortWriteRaw32(UINT16 Port, UINT32 Value) {
  Out(Port, Value);
}

void PortReadString8(UINT16 Port, MutableBytes Buffer) {
  UINT8* Next = Buffer.data();
  UINTN Count = Buffer.size();
  asm volatile("rep insb" : "+D"(Next), "+c"(Count) : "d"(Port) : "memory");
}

void PortReadString16(UINT16 Port, MutableBytes Buffer) {
  UINT8* Next = Buffer.data();
  UINTN Count = Buffer.size() / sizeof(UINT16);
  asm volatile("rep insw" : "+D"(Next), "+c"(Count) : "d"(Port) : "memory");
}

void PortWriteString16(UINT16 Port, Bytes Buffer) {
  const UINT8* Next = Buffer.data();
  UINTN Count = Buffer.size() / sizeof(UINT16);
  asm volatile("rep outsw" : "+S"(Next), "+c"(Count) : "d"(Port) : "memory");
}

CPUID_RESULT CpuidRaw(UINT32 Index) {
  CPUID_RESULT Result;
  asm volatile("cpuid" : "=a"(Result.Eax), "=b"(Result.Ebx), "=c"(Result.Ecx), "=d"(Result.Edx) : "a"(Index));
  return Result;
}

UINT64 MsrRead64(UINT32 Index) {
  UINT32 Low;
  UINT32 High;
  asm volatile("rdmsr" : "=a"(Low), "=d"(High) : "c"(Index));
  return UINT64{High} << 32 | Low;
}

UINT64 MsrWrite64(UINT32 Index, UINT64 Value) {
  asm volatile("wrmsr"
               :
               : "c"(Index), "a"(static_cast<UINT32>(Value)), "d"(static_cast<UINT32>(Value >> 32))
               : "memory");
  return Value;
}

UINTN Cr0Read() {
  UINTN Value;
  asm volatile("mov %%cr0, %0" : "=r"(Value));
  return Value;
}

UINTN Cr0Write(UINTN Value) {
  asm volatile("mov %0, %%cr0" : : "r"(Value) : "memory");
  return Value;
}

UINTN Cr3Read() {
  UINTN Value;
  asm volatile("mov %%cr3, %0" : "=r"(Value));
  return Value;
}

UINTN Cr3Write(UINTN Value) {
  asm volatile("mov %0, %%cr3" : : "r"(Value) : "memory");
  return Value;
}

UINTN Cr4Read() {
  UINTN Value;
  asm volatile("mov %%cr4, %0" : "=r"(Value));
  return Value;
}

UINTN Cr4Write(UINTN Value) {
  asm volatile("mov %0, %%cr4" : : "r"(Value) : "memory");
  return Value;
}

UINTN FlagsRead() {
  UINTN Value;
  asm volatile("pushfq; pop %0" : "=r"(Value));
  return Value;
}

void CacheWriteBackAndInvalidate() {
  asm volatile("wbinvd" : : : "memory");
}

void GdtrLoadRaw(const X86_TABLE_REGISTER* Gdtr) {
  asm volatile("lgdt %0" : : "m"(*Gdtr) : "memory");
}
void IdtrLoadRaw(const X86_TABLE_REGISTER* Idtr) {
  asm volatile("lidt %0" : : "m"(*Idtr) : "memory");
}
void IdtrReadRaw(X86_TABLE_REGISTER* Idtr) {
  asm volatile("sidt %0" : "=m"(*Idtr));
}

void InterruptsEnable() {
  asm volatile("sti" : : : "memory");
}
void InterruptsDisable() {
  asm volatile("cli" : : : "memory");
}

// sti takes effect only after the instruction that follows it.
void CpuSleepUntilInterrupt() {
  asm volatile("sti; hlt" : : : "memory");
}

void CpuHaltForever() {
  for (;;) {
    asm volatile("cli; hlt");
  }
}

void CpuSpinForever() {
  for (volatile UINTN Released = 0; Released == 0;) {
    asm volatile("pause");
  }
}

void CpuBreakpointTrap() {
  asm volatile("int3");
}

// The callee owns the 32 bytes above its return address.
void CallOnNewStack(UINTN Entry, void* Argument, UINTN StackTop) {
  asm volatile("lea -32(%2), %%rsp; call *%0" : : "r"(Entry), "c"(Argument), "r"(StackTop) : "memory");
  __builtin_trap();
}

void CallKernel(UINTN Entry, void* BootParams) {
  asm volatile("call *%0" : : "r"(Entry), "S"(BootParams) : "memory");
  __builtin_trap();
}
