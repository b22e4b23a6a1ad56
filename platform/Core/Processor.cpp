// Descriptor tables, floating point, and the report of an exception.
#include "Core/Processor.h"

#include <Library/CpuLib.h>
#include <Library/DebugLib.h>

#include "Core/Ticker.h"

namespace Core {
namespace {

constexpr const CHAR8* REGISTER_NAMES[] = {"RAX", "RBX", "RCX", "RDX", "RSI", "RDI", "RBP", "R8",
                                           "R9",  "R10", "R11", "R12", "R13", "R14", "R15"};

}  // namespace

// As Vectors.S leaves it on the stack.
struct INTERRUPT_FRAME {
  UINT64 Registers[std::size(REGISTER_NAMES)];
  UINT64 Vector;
  UINT64 ErrorCode;
  UINT64 Rip;
  UINT64 Cs;
  UINT64 Flags;
  UINT64 Rsp;
  UINT64 Ss;
};
static_assert(sizeof(INTERRUPT_FRAME) % 16 == 0);

extern "C" {
extern const UINT8 InterruptStubs[VECTOR_COUNT][16];
void SegmentsLoad(UINTN Code, UINTN Data);
void TaskRegisterLoad(UINTN Selector);
void FloatingPointReset();
}

namespace {

// The selectors are those that Linux's 64-bit boot protocol asks for. The task's descriptor, two slots wide, follows.
constexpr UINT16 CODE_SELECTOR = 0x10;
constexpr UINT16 DATA_SELECTOR = 0x18;
constexpr UINT16 TASK_SELECTOR = 0x20;
constexpr UINT64 LONG_MODE_CODE_SEGMENT = 0x00AF'9B00'0000'FFFF;
constexpr UINT64 FLAT_DATA_SEGMENT = 0x00CF'9300'0000'FFFF;
constexpr UINT64 PRESENT_AVAILABLE_TASK = 0x89;

// Not constant: the task's descriptor holds an address, and loading it marks it busy.
UINT64 mSegments[] = {0, 0, LONG_MODE_CODE_SEGMENT, FLAT_DATA_SEGMENT, 0, 0};

// In long mode a task segment only names stacks. An exception is taken on one of its own, so that it is reported even
// when the stack that it interrupted is gone: otherwise the processor could not store the frame, the fault would
// become a double fault and then a reset, and the same boot option would be tried again at every start. No exception
// returns, so one stack serves them all.
struct [[gnu::packed]] TASK_SEGMENT {
  UINT32 Reserved0;
  UINT64 PrivilegeStacks[3];
  UINT64 Reserved1;
  UINT64 InterruptStacks[7];
  UINT64 Reserved2;
  UINT16 Reserved3;
  UINT16 IoMapOffset;
};
static_assert(sizeof(TASK_SEGMENT) == 104);

constexpr UINT8 EXCEPTION_STACK = 1;
alignas(16) UINT8 mExceptionStack[8_KiB];
TASK_SEGMENT mTask;

constexpr UINT8 PRESENT_INTERRUPT_GATE = 0x8E;

struct GATE {
  UINT16 OffsetLow;
  UINT16 Selector;
  UINT8 StackIndex;
  UINT8 Kind;
  UINT16 OffsetMiddle;
  UINT64 OffsetHigh;
};
static_assert(sizeof(GATE) == 16);

GATE mGates[VECTOR_COUNT];

constexpr UINTN CR0_MONITOR_COPROCESSOR = 1 << 1;
constexpr UINTN CR0_EMULATE_COPROCESSOR = 1 << 2;
constexpr UINTN CR0_NUMERIC_ERROR = 1 << 5;
constexpr UINTN CR4_SSE_ENABLE = 1 << 9;
constexpr UINTN CR4_SSE_EXCEPTIONS = 1 << 10;

void LoadDescriptorTables() {
  mTask.InterruptStacks[EXCEPTION_STACK - 1] = AddressOf(std::end(mExceptionStack));
  // No I/O permission map: the offset lies past the segment's limit.
  mTask.IoMapOffset = sizeof(mTask);
  const UINT64 Task = AddressOf(&mTask);
  mSegments[TASK_SELECTOR / 8] =
      (sizeof(mTask) - 1) | (Task & 0xFF'FFFF) << 16 | PRESENT_AVAILABLE_TASK << 40 | (Task >> 24 & 0xFF) << 56;
  mSegments[TASK_SELECTOR / 8 + 1] = Task >> 32;

  const X86_TABLE_REGISTER Gdtr{sizeof(mSegments) - 1, AddressOf(mSegments)};
  X86WriteGdtr(&Gdtr);
  SegmentsLoad(CODE_SELECTOR, DATA_SELECTOR);
  TaskRegisterLoad(TASK_SELECTOR);

  for (UINTN Vector = 0; Vector < VECTOR_COUNT; ++Vector) {
    const UINT64 Stub = AddressOf(InterruptStubs[Vector]);
    const UINT8 Stack = Vector < FIRST_LINE_VECTOR ? EXCEPTION_STACK : 0;
    mGates[Vector] = {static_cast<UINT16>(Stub),       CODE_SELECTOR, Stack, PRESENT_INTERRUPT_GATE,
                      static_cast<UINT16>(Stub >> 16), Stub >> 32};
  }
  const X86_TABLE_REGISTER Idtr{sizeof(mGates) - 1, AddressOf(mGates)};
  X86WriteIdtr(&Idtr);
}

void EnableFloatingPoint() {
  Cr0Write((Cr0Read() & ~CR0_EMULATE_COPROCESSOR) | CR0_MONITOR_COPROCESSOR | CR0_NUMERIC_ERROR);
  Cr4Write(Cr4Read() | CR4_SSE_ENABLE | CR4_SSE_EXCEPTIONS);
  FloatingPointReset();
}

void ReportException(const INTERRUPT_FRAME& Frame, UINT64 FaultAddress) {
  DebugWrite(ERRLVL_ERROR, "\nProcessor exception %ld, error code 0x%lx\n", Frame.Vector, Frame.ErrorCode);
  UINTN Column = 0;
  const auto Show = [&Column](const CHAR8* Name, UINT64 Value) {
    DebugWrite(ERRLVL_ERROR, ++Column % 4 == 0 ? "%3a %016lx\n" : "%3a %016lx  ", Name, Value);
  };
  Show("RIP", Frame.Rip);
  Show("RSP", Frame.Rsp);
  Show("RFL", Frame.Flags);
  Show("CR2", FaultAddress);
  for (UINTN Index = 0; Index < std::size(REGISTER_NAMES); ++Index) {
    Show(REGISTER_NAMES[Index], Frame.Registers[Index]);
  }
  Show("CS", Frame.Cs);
}

}  // namespace

extern "C" [[gnu::used]] void InterruptServe(const INTERRUPT_FRAME& Frame, UINT64 FaultAddress) {
  if (Frame.Vector < FIRST_LINE_VECTOR) {
    ReportException(Frame, FaultAddress);
    CpuHaltForever();
  }
  // All other lines are masked, so anything else is spurious and needs no answer.
  if (Frame.Vector == TICKER_VECTOR) {
    TickerServe();
  }
}

void ProcessorInitialize() {
  LoadDescriptorTables();
  EnableFloatingPoint();
}

}  // namespace Core
