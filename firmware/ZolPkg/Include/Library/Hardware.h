// Everything that touches the processor. Two implementations are chosen between at link time: the instructions
// themselves for the flash, and a model of the machine for the host.
//
// Nothing here checks its arguments; IoLib.h and CpuLib.h do.
#pragma once

#include <Base.h>

// Ports

UINT8 PortReadRaw8(UINT16 Port);
UINT16 PortReadRaw16(UINT16 Port);
UINT32 PortReadRaw32(UINT16 Port);
void PortWriteRaw8(UINT16 Port, UINT8 Value);
void PortWriteRaw16(UINT16 Port, UINT16 Value);
void PortWriteRaw32(UINT16 Port, UINT32 Value);

// Fill or drain a buffer through one port with a single string instruction.
void PortReadString8(UINT16 Port, MutableBytes Buffer);
void PortReadString16(UINT16 Port, MutableBytes Buffer);
void PortWriteString16(UINT16 Port, Bytes Buffer);

// Registers

inline constexpr UINTN FLAGS_INTERRUPT_ENABLE = 1 << 9;

struct CPUID_RESULT {
  UINT32 Eax;
  UINT32 Ebx;
  UINT32 Ecx;
  UINT32 Edx;
};

CPUID_RESULT CpuidRaw(UINT32 Index);
UINT64 MsrRead64(UINT32 Index);
UINT64 MsrWrite64(UINT32 Index, UINT64 Value);
UINTN Cr0Read();
UINTN Cr0Write(UINTN Value);
UINTN Cr3Read();
UINTN Cr3Write(UINTN Value);
UINTN Cr4Read();
UINTN Cr4Write(UINTN Value);
UINTN FlagsRead();
void CacheWriteBackAndInvalidate();

// Descriptor tables

struct [[gnu::packed]] X86_TABLE_REGISTER {
  UINT16 Limit;
  UINT64 Base;
};
static_assert(sizeof(X86_TABLE_REGISTER) == 10);

void GdtrLoadRaw(const X86_TABLE_REGISTER* Gdtr);
void IdtrLoadRaw(const X86_TABLE_REGISTER* Idtr);
void IdtrReadRaw(X86_TABLE_REGISTER* Idtr);

// Interrupts and stops

void InterruptsEnable();
void InterruptsDisable();

// Enables interrupts and sleeps until one has been served; none can slip in between the two.
void CpuSleepUntilInterrupt();

// Stops the processor for good, with interrupts off.
[[noreturn]] void CpuHaltForever();

// The dead loop. It returns only when a debugger changes its counter.
void CpuSpinForever();
void CpuBreakpointTrap();

// Leaving a call from deep inside it

// Calls Body(Context), having stored in *WayOut what CallAbandon needs to make this call return at once. No destructor
// runs on that way.
extern "C" void CallAbandonable(void (*Body)(void* Context), void* Context, void** WayOut);
extern "C" [[noreturn]] void CallAbandon(void* WayOut);

// Calls the function at Entry with one argument, on a stack that grows down from the 16-byte aligned StackTop.
[[noreturn]] void CallOnNewStack(UINTN Entry, void* Argument, UINTN StackTop);

// The move to permanent memory

struct EFI_PEI_SERVICES;

struct STACK_MOVE {
  // Copies Size bytes, the running stack among them, and returns on the copy.
  EFI_STATUS (*Migrate)(EFI_PEI_SERVICES** PeiServices, UINT64 From, UINT64 To, UINTN Size);
  EFI_PEI_SERVICES** PeiServices;
  UINT64 From;
  UINT64 To;
  UINTN Size;

  // Gets the status of Migrate and two objects of the stack, by their addresses in the copy. It must not return.
  void (*Resume)(EFI_STATUS Status, void* First, void* Second);
  void* First;
  void* Second;
};

// Makes the two calls with no compiled code between them, which would still hold addresses of the old stack.
[[noreturn]] void CpuMoveStack(const STACK_MOVE* Move);

// An image read function over memory that calls nothing and names no address, so that a copy of its first
// IMAGE_READ_CODE_SIZE bytes runs anywhere.
inline constexpr UINTN IMAGE_READ_CODE_SIZE = 1024;
EFI_STATUS ImageReadCopyLoop(const void* FileHandle, UINTN FileOffset, UINTN* ReadSize, void* Buffer);

// Calls a Linux kernel's 64-bit entry, which takes its one argument in RSI.
[[noreturn]] void CallKernel(UINTN Entry, void* BootParams);
