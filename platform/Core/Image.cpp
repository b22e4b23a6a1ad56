// The core's entry on the machine. The loader calls it on its final stack and page tables, with interrupts off.
#include <Library/DebugLib.h>
#include <Library/Hardware.h>
#include <Library/ServiceTables.h>

#include "Core/Core.h"
#include "Core/Processor.h"
#include "Core/Ticker.h"

extern "C" void CoreEntry(EFI_HOB_HANDOFF_INFO_TABLE* HobList) {
  Core::ProcessorInitialize();
  Core::TickerStart();
  Core::Initialize(*HobList);

  EFI_EVENT OnExit = nullptr;
  const auto StopTicker = [](EFI_EVENT, void*) { Core::TickerStop(); };
  ASSERT_EFI_ERROR(gBS->CreateEvent(EVT_SIGNAL_EXIT_BOOT_SERVICES, TPL_NOTIFY, StopTicker, nullptr, &OnExit));

  Core::Run();
  CpuHaltForever();
}
