// Channel 0 of the 8254 timer, on line 0 of the 8259 controllers, which the local APIC passes through. A kernel that
// has no ACPI tables to go by expects to find the machine wired like this too.
#include "Core/Ticker.h"

#include <Library/IoLib.h>
#include <Library/TimerLib.h>

#include "Core/Events.h"

namespace Core {
namespace {

constexpr UINT16 PIT_CHANNEL_0 = 0x40;
constexpr UINT16 PIT_CONTROL = 0x43;
constexpr UINT8 PIT_CHANNEL_0_RATE_GENERATOR = 0x34;
constexpr UINT64 PIT_FREQUENCY = 1'193'182;
constexpr UINT16 PIT_DIVISOR = PIT_FREQUENCY * TICK_PERIOD / TIMER_SECOND + 1;

// Each controller has its data port behind its command port.
constexpr UINT16 PIC_MASTER = 0x20;
constexpr UINT16 PIC_SLAVE = 0xA0;
constexpr UINT8 PIC_BEGIN_SETUP = 0x11;
constexpr UINT8 PIC_8086_MODE = 0x01;
constexpr UINT8 PIC_END_OF_INTERRUPT = 0x20;
constexpr UINT8 PIC_LINES = 8;
constexpr UINT8 PIC_CASCADE_LINE = 2;
constexpr UINT8 MASK_ALL = 0xFF;
constexpr UINT8 MASK_ALL_BUT_TIMER = 0xFE;

constexpr UINTN APIC_SPURIOUS_VECTOR = 0xFEE0'00F0;
constexpr UINTN APIC_LINT0 = 0xFEE0'0350;
constexpr UINTN APIC_LINT1 = 0xFEE0'0360;
constexpr UINT32 APIC_ENABLE = 0x100;
constexpr UINT32 APIC_DELIVER_NMI = 0x400;
constexpr UINT32 APIC_DELIVER_EXTERNAL = 0x700;

void SetUpController(UINT16 Port, UINT8 FirstVector, UINT8 Cascade, UINT8 Mask) {
  PortWrite8(Port, PIC_BEGIN_SETUP);
  for (const UINT8 Word : {FirstVector, Cascade, PIC_8086_MODE, Mask}) {
    PortWrite8(Port + 1, Word);
  }
}

void ApicWrite(UINTN Register, UINT32 Value) {
  *PointerTo<volatile UINT32>(Register) = Value;
}

// The chipset's timer when the last tick was served, for timers that start between two ticks.
UINT32 mTickCount;

UINT64 SinceTick() {
  return ((AcpiTimerRead() - mTickCount) & ACPI_TIMER_MAX) * TIMER_SECOND / ACPI_TIMER_FREQUENCY;
}

}  // namespace

void TickerStart() {
  PortWrite8(PIT_CONTROL, PIT_CHANNEL_0_RATE_GENERATOR);
  PortWrite8(PIT_CHANNEL_0, PIT_DIVISOR & 0xFF);
  PortWrite8(PIT_CHANNEL_0, PIT_DIVISOR >> 8);

  SetUpController(PIC_SLAVE, FIRST_LINE_VECTOR + PIC_LINES, PIC_CASCADE_LINE, MASK_ALL);
  SetUpController(PIC_MASTER, FIRST_LINE_VECTOR, 1 << PIC_CASCADE_LINE, MASK_ALL_BUT_TIMER);

  ApicWrite(APIC_SPURIOUS_VECTOR, APIC_ENABLE | (VECTOR_COUNT - 1));
  ApicWrite(APIC_LINT0, APIC_DELIVER_EXTERNAL);
  ApicWrite(APIC_LINT1, APIC_DELIVER_NMI);

  mTickCount = AcpiTimerRead();
  TimerSinceTickSet(SinceTick);
}

// The interrupt is acknowledged first, because a notification can run for long and needs the clock to go on.
void TickerServe() {
  PortWrite8(PIC_MASTER, PIC_END_OF_INTERRUPT);
  mTickCount = AcpiTimerRead();
  TimerTick();
}

void TickerStop() {
  PortWrite8(PIC_MASTER + 1, MASK_ALL);
}

}  // namespace Core
