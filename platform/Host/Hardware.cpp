// Hardware.h over the model of Machine.h.

#include <Library/DebugLib.h>
#include <Library/Hardware.h>
#include <Library/MathLib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "Host/Machine.h"

using Host::gMachine;

namespace {

template <typename T>
T ReadPort(UINT16 Port) {
  const auto Device = gMachine.Ports.find(Port);
  const bool Answered = Device != gMachine.Ports.end() && Device->second.Read;
  return static_cast<T>(Answered ? Device->second.Read(Port, sizeof(T)) : MAX_UINT32);
}

template <typename T>
void WritePort(UINT16 Port, T Value) {
  if (const auto Device = gMachine.Ports.find(Port); Device != gMachine.Ports.end() && Device->second.Write) {
    Device->second.Write(Port, sizeof(T), Value);
  }
}

void AppendToDebugLog(char Character) {
  static const bool Echo = std::getenv("QUARVEL_LOG") != nullptr;
  gMachine.DebugLog += Character;
  if (Echo) {
    std::fputc(Character, stderr);
  }
}

}  // namespace

UINT8 PortReadRaw8(UINT16 Port) {
  return ReadPort<UINT8>(Port);
}
UINT16 PortReadRaw16(UINT16 Port) {
  return ReadPort<UINT16>(Port);
}
UINT32 PortReadRaw32(UINT16 Port) {
  return ReadPort<UINT32>(Port);
}
void PortWriteRaw16(UINT16 Port, UINT16 Value) {
  WritePort(Port, Value);
}
void PortWriteRaw32(UINT16 Port, UINT32 Value) {
  WritePort(Port, Value);
}

void PortWriteRaw8(UINT16 Port, UINT8 Value) {
  if (Port == PcdDebugOutputPort) {
    AppendToDebugLog(static_cast<char>(Value));
  }
  WritePort(Port, Value);
}

void PortReadString8(UINT16 Port, MutableBytes Buffer) {
  for (UINT8& Byte : Buffer) {
    Byte = PortReadRaw8(Port);
  }
}

void PortReadString16(UINT16 Port, MutableBytes Buffer) {
  for (UINTN Offset = 0; Offset + 1 < Buffer.size(); Offset += 2) {
    UnalignedWrite16(&Buffer[Offset], PortReadRaw16(Port));
  }
}

void PortWriteString16(UINT16 Port, Bytes Buffer) {
  for (UINTN Offset = 0; Offset + 1 < Buffer.size(); Offset += 2) {
    PortWriteRaw16(Port, UnalignedRead16(&Buffer[Offset]));
  }
}

CPUID_RESULT CpuidRaw(UINT32 Index) {
  return gMachine.Cpuid[Index];
}
UINT64 MsrRead64(UINT32 Index) {
  return gMachine.Msrs[Index];
}

UINT64 MsrWrite64(UINT32 Index, UINT64 Value) {
  if (gMachine.OnMsrWrite) {
    gMachine.OnMsrWrite(Index, Value);
  }
  return gMachine.Msrs[Index] = Value;
}

UINTN Cr0Read() {
  return gMachine.Cr0;
}
UINTN Cr0Write(UINTN Value) {
  return gMachine.Cr0 = Value;
}
UINTN Cr3Read() {
  return gMachine.Cr3;
}
UINTN Cr3Write(UINTN Value) {
  return gMachine.Cr3 = Value;
}
UINTN Cr4Read() {
  return gMachine.Cr4;
}
UINTN Cr4Write(UINTN Value) {
  return gMachine.Cr4 = Value;
}
UINTN FlagsRead() {
  return gMachine.InterruptsEnabled ? FLAGS_INTERRUPT_ENABLE : 0;
}
void CacheWriteBackAndInvalidate() {}

void GdtrLoadRaw(const X86_TABLE_REGISTER* Gdtr) {
  gMachine.Gdtr = *Gdtr;
}
void IdtrLoadRaw(const X86_TABLE_REGISTER* Idtr) {
  gMachine.Idtr = *Idtr;
}
void IdtrReadRaw(X86_TABLE_REGISTER* Idtr) {
  *Idtr = gMachine.Idtr;
}

void InterruptsEnable() {
  gMachine.InterruptsEnabled = true;
}
void InterruptsDisable() {
  gMachine.InterruptsEnabled = false;
}

void CpuSleepUntilInterrupt() {
  if (!gMachine.OnSleep) {
    Host::Die("the processor sleeps, and nothing can wake it");
  }
  InterruptsEnable();
  gMachine.OnSleep();
}

void CpuHaltForever() {
  Host::Die("the processor is halted");
}
void CpuSpinForever() {
  Host::Die("the processor is in the dead loop");
}
void CpuBreakpointTrap() {
  Host::Die("the processor hit a breakpoint");
}

void CallAbandonable(void (*Body)(void* Context), void* Context, void** WayOut) {
  std::jmp_buf Here;
  *WayOut = Here;
  if (setjmp(Here) == 0) {
    Body(Context);
  }
}

void CallAbandon(void* WayOut) {
  std::longjmp(*static_cast<std::jmp_buf*>(WayOut), 1);
}

void CallOnNewStack(UINTN Entry, void* Argument, UINTN /*StackTop*/) {
  reinterpret_cast<void (*)(void*)>(Entry)(Argument);
  Host::Die("a call on a new stack has returned");
}

void CallKernel(UINTN Entry, void* BootParams) {
  gMachine.KernelEntry = Entry;
  gMachine.KernelBootParams = BootParams;
  Host::Stop();
}
