// Channel 0 of the 8254 timer, on line 0 of the 8259 controllers, which the local APIC passes through. A kernel that
// has no ACPI tables to go by expects to find the machine wired like this too.
//
// The channel gives a steady tick. A timer that falls due before the next one has the channel count down once to its
// time instead, and the steady tick starts again from that interrupt, so a short timer fires at its moment while an
// idle machine is woken as before. The clock is the chipset's power-management timer.
#include "Core/Ticker.h"

#include <Library/IoLib.h>
#include <Library/TimerLib.h>

#include <algorithm>
#include <utility>

#include "Core/Events.h"

namespace Core {
namespace {

constexpr UINT16 PIT_CHANNEL_0 = 0x40;
constexpr UINT16 PIT_CONTROL = 0x43;
constexpr UINT8 PIT_CHANNEL_0_ONE_SHOT = 0x30;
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

void PitProgram(UINT8 Mode, UINT16 Count) {
  PortWrite8(PIT_CONTROL, Mode);
  PortWrite8(PIT_CHANNEL_0, Count & 0xFF);
  PortWrite8(PIT_CHANNEL_0, Count >> 8);
}

// The power-management timer has 24 bits and wraps every 4.7 s, so it is widened with what passed since the last
// reading, which is never more than a tick ago while interrupts are on.
UINT64 mCounts;
UINT32 mLastCount;

// When the next interrupt comes, and whether the channel counts down to it rather than ticking.
UINT64 mNextInterrupt;
bool mCountingDown;

UINT64 Clock() {
  const UINT32 Count = AcpiTimerRead();
  mCounts += (Count - std::exchange(mLastCount, Count)) & ACPI_TIMER_MAX;
  return mCounts / ACPI_TIMER_FREQUENCY * TIMER_SECOND +
         mCounts % ACPI_TIMER_FREQUENCY * TIMER_SECOND / ACPI_TIMER_FREQUENCY;
}

void Tick() {
  PitProgram(PIT_CHANNEL_0_RATE_GENERATOR, PIT_DIVISOR);
  mNextInterrupt = Clock() + TICK_PERIOD;
}

// The count is rounded up, so that the interrupt is never early. One that comes before a timer's time all the same,
// such as a tick that was already on its way, only has the core ask again.
void InterruptBy(UINT64 Time) {
  if (Time >= mNextInterrupt) {
    return;
  }
  const UINT64 Wait = Time - std::min(Time, Clock());
  PitProgram(PIT_CHANNEL_0_ONE_SHOT, std::max<UINT64>((Wait * PIT_FREQUENCY + TIMER_SECOND - 1) / TIMER_SECOND, 1));
  mNextInterrupt = Time;
  mCountingDown = true;
}

}  // namespace

void TickerStart() {
  SetUpController(PIC_SLAVE, FIRST_LINE_VECTOR + PIC_LINES, PIC_CASCADE_LINE, MASK_ALL);
  SetUpController(PIC_MASTER, FIRST_LINE_VECTOR, 1 << PIC_CASCADE_LINE, MASK_ALL_BUT_TIMER);

  ApicWrite(APIC_SPURIOUS_VECTOR, APIC_ENABLE | (VECTOR_COUNT - 1));
  ApicWrite(APIC_LINT0, APIC_DELIVER_EXTERNAL);
  ApicWrite(APIC_LINT1, APIC_DELIVER_NMI);

  mLastCount = AcpiTimerRead();
  Tick();
  TimerHardwareSet(Clock, InterruptBy);
}

// The interrupt is acknowledged first, because a notification can run for long and needs the clock to go on. The core
// names its next time before it runs any.
void TickerServe() {
  PortWrite8(PIC_MASTER, PIC_END_OF_INTERRUPT);
  if (std::exchange(mCountingDown, false)) {
    Tick();
  } else {
    mNextInterrupt = Clock() + TICK_PERIOD;
  }
  TimerTick();
}

// A kernel finds the steady tick.
void TickerStop() {
  PortWrite8(PIC_MASTER + 1, MASK_ALL);
  Tick();
}

}  // namespace Core
