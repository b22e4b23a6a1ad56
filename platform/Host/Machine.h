// The machine behind Hardware.h when the firmware runs as an ordinary program: registers that are plain variables, and
// ports to which a test attaches devices.
#pragma once

#include <Library/Hardware.h>

#include <functional>
#include <map>
#include <string>

namespace Host {

struct Machine {
  // Width is 1, 2 or 4 bytes.
  using PortReader = std::function<UINT32(UINT16 Port, UINTN Width)>;
  using PortWriter = std::function<void(UINT16 Port, UINTN Width, UINT32 Value)>;

  struct PortDevice {
    PortReader Read;
    PortWriter Write;
  };

  // Either function may be empty. A port that nobody answers reads as all ones and swallows writes.
  void AttachPorts(UINT16 First, UINTN Count, const PortReader& Read, const PortWriter& Write);

  std::map<UINT16, PortDevice> Ports;

  // The end of each range that MapMemory has mapped, by its start.
  std::map<UINT64, UINT64> Memory;

  // All that was written to the debug port. With QUARVEL_LOG in the environment it also goes to standard error.
  std::string DebugLog;

  // A leaf or register that is not listed reads as zero.
  std::map<UINT32, CPUID_RESULT> Cpuid;
  std::map<UINT32, UINT64> Msrs;
  std::function<void(UINT32 Index, UINT64 Value)> OnMsrWrite;

  UINTN Cr0 = 0;
  UINTN Cr3 = 0;
  UINTN Cr4 = 0;
  X86_TABLE_REGISTER Gdtr{};
  X86_TABLE_REGISTER Idtr{};
  bool InterruptsEnabled = false;

  // What CallKernel was given, before it called Stop.
  UINTN KernelEntry = 0;
  void* KernelBootParams = nullptr;

  // Plays the interrupt that ends a sleep. Without it, a sleep would never end and is fatal.
  std::function<void()> OnSleep;
};

extern Machine gMachine;

// Gives the guest RAM at its own addresses. It reads as zero, and code can run in it. A range that it
// has already stays as it is.
void MapMemory(UINT64 Start, UINT64 End);

// Runs code that may never return, such as a boot loop, until something calls Stop. As on the machine, no destructor
// runs on the way out. Answers whether Stop was called.
bool RunUntilStop(const std::function<void()>& Code);
[[noreturn]] void Stop();

// Ends the program with the debug log's tail and the reason.
[[noreturn]] void Die(const char* Reason);
void PrintDebugLogTail();

}  // namespace Host
