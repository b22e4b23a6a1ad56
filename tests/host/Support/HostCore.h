// The stand-in's own core, running in the test's process. A program that uses it depends on the library Core.
//
// Guest memory is mapped at its real addresses, laid out as on the machine: RAM below 640 KiB and from 1 MiB up, with
// the boot volume at 8 MiB. Boot-service and loader pool comes from the program's heap, where the sanitizer watches it.
#pragma once

#include <Library/ServiceTables.h>
#include <Pi/Hob.h>
#include <gtest/gtest.h>

#include <functional>

struct HOST_CORE_OPTIONS {
  UINT64 LowMemory = 256_MiB;  // At most 2 GiB less 64 KiB, where the sanitizer's memory begins.
  UINT64 HighMemory = 0;       // Untested, from 4 GiB up. It is described but cannot be touched.
  EFI_BOOT_MODE BootMode = BOOT_WITH_FULL_CONFIGURATION;
};

// Sets gST, gBS, gDS and gImageHandle, whose device is the boot volume, and makes HobListGet work. gRT is an empty
// table.
void StartHostCore(const HOST_CORE_OPTIONS& Options = {});

class CoreTest : public testing::Test {
 protected:
  explicit CoreTest(const HOST_CORE_OPTIONS& Options = {}) { StartHostCore(Options); }
};

// Adds a block to the HOB list.
void AppendGuidHob(const EFI_GUID& Name, Bytes Data);
void AppendCapsuleHob(Bytes Capsule);
void AppendResourceHob(EFI_RESOURCE_TYPE Type, UINT64 Start, UINT64 End, EFI_RESOURCE_ATTRIBUTE_TYPE Attributes = 0);

// Time, in the timers' units. It passes only here, in Stall, and whenever the processor sleeps: until the next timer
// interrupt, which comes at the next multiple of a tick or sooner if the core asked for one. An hour of sleep ends the
// test, since it is waiting for something that never comes.

UINT64 VirtualTime();
void AdvanceTime(UINT64 Duration);

// Runs whenever the firmware has nothing to do, just before the next timer interrupt. It may call Host::Stop.
extern std::function<void()> gOnIdle;

// Pool

// Lets Successes more allocations through, the core's own among them, and then fails the next Failures.
void FailPoolAllocations(UINTN Successes = 0, UINTN Failures = MAX_UINTN);

// Whether any allocation has failed since the last call of FailPoolAllocations.
bool PoolAllocationsFailed();

inline void RestorePoolAllocations() {
  FailPoolAllocations(0, 0);
}

// To be compared before and after something that must not leak.
UINTN LivePoolBlocks();
// The most pool of boot-services data in use at once since the last call, in bytes.
UINTN TakePeakPoolBytes();
