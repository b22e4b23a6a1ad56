// A driver that reports what it finds of the core. It leaves through Exit on its first start, and faults on its second.
#include <Library/DebugLib.h>
#include <Library/DriverEntryPoint.h>
#include <Library/DxeHobLib.h>
#include <Library/DxePcdLib.h>
#include <Library/UefiLib.h>

namespace {

constexpr EFI_GUID VENDOR = "6C0F4B1E-2D73-4A58-9E61-B8A35F70C2D4"_guid;
constexpr UINT64 PATTERN = 0x1122'3344'5566'7788;

void ProbeMemory() {
  for (const auto& Resource : HobsOf<EFI_HOB_RESOURCE_DESCRIPTOR>()) {
    if (Resource.ResourceType == EFI_RESOURCE_SYSTEM_MEMORY) {
      const UINT64 End = Resource.PhysicalStart + Resource.ResourceLength;
      static_cast<void>(*PointerTo<volatile UINT8>(End - 1));
      DEBUG(ERRLVL_INFO, "Probe: RAM up to 0x%lx\n", End);
    }
  }
  DEBUG(ERRLVL_INFO, "Probe: store at 0x%lx\n", PcdProtocolGet()->GetU64(PcdReservedVariableStore));
}

// The notification interrupts a stall, and spoils a vector register as a loader's might.
void ProbeInterrupt() {
  static volatile bool mFired;
  const auto Spoil = [](EFI_EVENT, void*) {
    asm volatile("pxor %xmm0, %xmm0");
    mFired = true;
  };
  EFI_EVENT Event = nullptr;
  ASSERT_EFI_ERROR(gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Spoil, nullptr, &Event));
  asm volatile("movq %0, %%xmm0" : : "r"(PATTERN));
  ASSERT_EFI_ERROR(gBS->SetTimer(Event, TimerRelative, 0));
  while (!mFired) {
    gBS->Stall(100);
  }
  UINT64 Kept = 0;
  asm volatile("movq %%xmm0, %0" : "=r"(Kept));
  DEBUG(ERRLVL_INFO, "Probe: interrupted with %lx\n", Kept);
}

void ProbeWait() {
  const OwnedEvent Timer = TimerEventCreate(TimerRelative, 30 * TIMER_MILLISECOND);
  EFI_EVENT Event = Timer.get();
  UINTN Index = 0;
  DEBUG(ERRLVL_INFO, "Probe: waited with %r\n", gBS->WaitForEvent(1, &Event, &Index));
}

EFI_STATUS Probe(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  if (const PoolBuffer Value = VariableRead(u"Probe", VENDOR)) {
    DEBUG(ERRLVL_INFO, "Probe: remembers %a\n", Value.Text());
    asm volatile("movb $0, (%0)" : : "b"(1ULL << 46));
  }
  ProbeMemory();
  ProbeInterrupt();
  ProbeWait();
  ASSERT_EFI_ERROR(VariableWrite(u"Probe", VENDOR, VARIABLE_NV_BS_RT, BytesOf("the first start")));
  gBS->Exit(ImageHandle, EFI_ABORTED, 0, nullptr);
  return EFI_SUCCESS;
}

constexpr EFI_IMAGE_ENTRY_POINT CONSTRUCTORS[] = {BootServicesTableInit, RuntimeServicesTableInit, HobListInit};
constexpr DRIVER_IMAGE IMAGE{.Constructors = CONSTRUCTORS, .Entry = Probe};

}  // namespace

extern "C" EFI_STATUS CoreProbeEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  return DriverImageEntry(IMAGE, ImageHandle, SystemTable);
}
