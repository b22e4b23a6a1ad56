/*
 * Runs the firmware's core inside a Linux process, on mapped memory and with a simulated clock.
 * StartHostCore describes the machine in hand-off blocks, initializes the core from them, and then
 * puts its own stall and pool functions into the boot services table. The clock advances when the
 * firmware stalls or sleeps or a test asks for it, and timer interrupts are delivered on the way.
 * Ordinary data blocks come from the host's heap, where they are counted and can be made to fail.
 */
#include "Support/HostCore.h"

#include <Library/DxeHobLib.h>
#include <Library/Hardware.h>

#include <cstring>
#include <unordered_map>

#include "Core/Core.h"
#include "Core/Events.h"
#include "Core/Pool.h"
#include "Host/Machine.h"
#include "Support/HostVolume.h"

std::function<void()> gOnIdle;

namespace {

// Linux lets no process map anything lower.
constexpr UINT64 LOWEST_ADDRESS = 64_KiB;
constexpr UINT64 HOB_ROOM = 64_KiB;
constexpr UINT64 LONGEST_SLEEP = 3600 * TIMER_SECOND;

// Null until DescribeMachine has run, so the functions that append blocks need StartHostCore
// first.
EFI_HOB_HANDOFF_INFO_TABLE* mHandoff;
UINT64 mNow;
// Adds up the sleeps of the whole run; stalls and explicit advances do not count.
UINT64 mSlept;
UINT64 mAlarm = MAX_UINT64;  // The time by which the core wants its next interrupt.

UINT64 mLowMemory;
std::unordered_map<void*, UINTN> mBlocks;  // and their sizes
UINTN mLiveBytes = 0;
UINTN mPeakBytes = 0;
UINTN mSuccesses;
UINTN mFailures;
bool mFailed;

// Memory and hand-off blocks

template <typename Hob>
void AppendHob(Hob Block, Bytes Tail = {}) {
  // Lengths are rounded up to keep the next block aligned: at an alignment of 8, a 24-byte block
  // with 5 bytes of data takes 32.
  Block.Header = {Hob::Type, static_cast<UINT16>(AlignUp(sizeof(Block) + Tail.size(), HOB_ALIGNMENT))};
  // The new block overwrites the end marker, and a fresh marker goes behind it, so the list is
  // complete after each call.
  std::ranges::copy(Tail, std::ranges::copy(BytesOf(Block), PointerTo<UINT8>(mHandoff->EfiEndOfHobList)).out);
  mHandoff->EfiEndOfHobList += Block.Header.HobLength;
  *PointerTo<EFI_HOB_GENERIC_HEADER>(mHandoff->EfiEndOfHobList) = {EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof(Block.Header)};
}

void DescribeMachine(const HOST_CORE_OPTIONS& Options) {
  const UINT64 Top = Options.LowMemory;
  // The block list takes the last 64 KiB of low memory. The free range in the table is empty, as
  // it starts and ends at Top.
  const UINT64 Bottom = Top - HOB_ROOM;
  mHandoff = PointerTo<EFI_HOB_HANDOFF_INFO_TABLE>(Bottom);
  *mHandoff = {{EFI_HOB_TYPE_HANDOFF, sizeof(*mHandoff)},
               EFI_HOB_HANDOFF_TABLE_VERSION,
               Options.BootMode,
               Top,
               Bottom,
               Top,
               Top,
               Bottom + sizeof(*mHandoff)};

  AppendResourceHob(EFI_RESOURCE_SYSTEM_MEMORY, 1_MiB, Top, TESTED_MEMORY_ATTRIBUTES);
  AppendResourceHob(EFI_RESOURCE_SYSTEM_MEMORY, LOWEST_ADDRESS, 640_KiB, TESTED_MEMORY_ATTRIBUTES);
  if (Options.HighMemory != 0) {
    AppendResourceHob(EFI_RESOURCE_SYSTEM_MEMORY, 4_GiB, 4_GiB + Options.HighMemory, UNTESTED_MEMORY_ATTRIBUTES);
  }
  AppendHob(EFI_HOB_FIRMWARE_VOLUME{.BaseAddress = HOST_VOLUME_BASE, .Length = HOST_VOLUME_SIZE});
  // Marks the volume's memory as allocated, or the core could hand it out.
  AppendHob(EFI_HOB_MEMORY_ALLOCATION{
      .MemoryBaseAddress = HOST_VOLUME_BASE, .MemoryLength = HOST_VOLUME_SIZE, .MemoryType = EfiBootServicesData});
}

// Time

// The timer interrupts come at every multiple of a tick, and at the core's alarm in between. One that is due at once
// still comes a moment later, as from the chipset; one that finds interrupts off is lost.
UINT64 NextInterrupt() {
  // With a tick of 10 and the time at 25, the next interrupt is at 30. An alarm for 27 brings it
  // forward to 27, and an overdue one for 20 gives 26. The result is later than now, which keeps
  // the loop in AdvanceTime moving.
  return std::min((mNow / Core::TICK_PERIOD + 1) * Core::TICK_PERIOD, std::max(mAlarm, mNow + 1));
}

void Interrupt() {
  // Cleared before the tick, because the core may ask for its next alarm during it.
  mAlarm = MAX_UINT64;
  const bool WereEnabled = std::exchange(Host::gMachine.InterruptsEnabled, false);
  if (WereEnabled) {
    Core::TimerTick();
  }
  Host::gMachine.InterruptsEnabled = WereEnabled;
}

void Sleep() {
  if (gOnIdle) {
    // Runs before the next interrupt is worked out, since the hook may itself change the time or
    // the alarm.
    gOnIdle();
  }
  const UINT64 Until = NextInterrupt();
  mSlept += Until - mNow;
  if (mSlept > LONGEST_SLEEP) {
    Host::Die("the firmware has been waiting for an hour");
  }
  AdvanceTime(Until - mNow);
}

EFI_STATUS Stall(UINTN Microseconds) {
  AdvanceTime(Microseconds * TIMER_MICROSECOND);
  return EFI_SUCCESS;
}

// Pool

bool AllocationFails() {
  if (mSuccesses > 0) {
    --mSuccesses;
    return false;
  }
  // After FailPoolAllocations(2, 1) two requests succeed, the third fails and sets mFailed, and
  // later ones succeed again.
  mFailed |= mFailures > 0;
  return mFailures > 0 && mFailures-- > 0;
}

EFI_STATUS AllocatePool(EFI_MEMORY_TYPE Type, UINTN Size, void** Buffer) {
  // A request larger than low memory is refused here, as the host's heap might well grant it.
  if (AllocationFails() || Size > mLowMemory) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (Type != EfiBootServicesData && Type != EfiLoaderData) {
    return Core::AllocatePool(Type, Size, Buffer);
  }
  *Buffer = operator new(Size);
  mBlocks.emplace(*Buffer, Size);
  mLiveBytes += Size;
  mPeakBytes = std::max(mPeakBytes, mLiveBytes);
  return EFI_SUCCESS;
}

EFI_STATUS FreePool(void* Buffer) {
  const auto Block = mBlocks.find(Buffer);
  if (Block == mBlocks.end()) {
    // An unknown block below the top of low memory is taken for one of the core's own; a higher
    // address is refused.
    return AddressOf(Buffer) < mLowMemory ? Core::FreePool(Buffer) : EFI_INVALID_PARAMETER;
  }
  mLiveBytes -= Block->second;
  mBlocks.erase(Block);
  operator delete(Buffer);
  return EFI_SUCCESS;
}

}  // namespace

void StartHostCore(const HOST_CORE_OPTIONS& Options) {
  mLowMemory = Options.LowMemory;
  Host::MapMemory(LOWEST_ADDRESS, 640_KiB);
  Host::MapMemory(1_MiB, mLowMemory);
  WriteHostVolume();
  DescribeMachine(Options);
  Core::Initialize(*mHandoff);
  HobListInit(gImageHandle, gST);

  Host::gMachine.OnSleep = Sleep;
  mAlarm = MAX_UINT64;
  Core::TimerHardwareSet([] { return mNow; }, [](UINT64 Time) { mAlarm = std::min(mAlarm, Time); });
  // The core fills this table during initialization, so the replacements come afterwards, and the
  // checksum has to be renewed last. Blocks allocated earlier are from the core's pool, and
  // FreePool passes them back to it.
  gBS->Stall = Stall;
  gBS->AllocatePool = AllocatePool;
  gBS->FreePool = FreePool;
  TableChecksumUpdate(gBS->Hdr);
}

void AppendGuidHob(const EFI_GUID& Name, Bytes Data) {
  AppendHob(EFI_HOB_GUID_TYPE{.Name = Name}, Data);
}

void AppendCapsuleHob(Bytes Capsule) {
  // The block holds only the address, so the capsule's bytes must outlive their use.
  AppendHob(EFI_HOB_UEFI_CAPSULE{.BaseAddress = AddressOf(Capsule.data()), .Length = Capsule.size()});
}

void AppendResourceHob(EFI_RESOURCE_TYPE Type, UINT64 Start, UINT64 End, EFI_RESOURCE_ATTRIBUTE_TYPE Attributes) {
  AppendHob(EFI_HOB_RESOURCE_DESCRIPTOR{
      .ResourceType = Type, .ResourceAttribute = Attributes, .PhysicalStart = Start, .ResourceLength = End - Start});
}

UINT64 VirtualTime() {
  return mNow;
}

void AdvanceTime(UINT64 Duration) {
  const UINT64 End = mNow + Duration;
  // The next interrupt is worked out anew each round because a tick can set another alarm. One
  // that is due exactly at End is still delivered.
  for (UINT64 At = NextInterrupt(); At <= End; At = NextInterrupt()) {
    mNow = At;
    Interrupt();
  }
  mNow = End;
}

void FailPoolAllocations(UINTN Successes, UINTN Failures) {
  mSuccesses = Successes;
  mFailures = Failures;
  mFailed = false;
}

bool PoolAllocationsFailed() {
  return mFailed;
}

UINTN LivePoolBlocks() {
  return mBlocks.size();
}

UINTN TakePeakPoolBytes() {
  // The new peak starts from the bytes still in use, not from zero.
  return std::exchange(mPeakBytes, mLiveBytes);
}
