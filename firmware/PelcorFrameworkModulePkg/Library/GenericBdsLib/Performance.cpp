// Sums the performance log up for the operating system: a record for each image, and one for each other measurement.

#include <Library/GenericBdsLib/Performance.h>
#include <Library/PeCoffLib.h>
#include <Library/PerformanceLib.h>
#include <Library/TimerLib.h>
#include <Library/UefiLib.h>
#include <Protocol/DriverBinding.h>
#include <Protocol/LoadedImage.h>

#include <string_view>

namespace {

constexpr UINTN MAX_RECORDS = (PERF_DATA_AREA_SIZE - sizeof(PERF_DATA_HEADER)) / sizeof(PERF_DATA_RECORD);
constexpr UINTN MAX_GAUGE_NAME_LENGTH = 26;

// Stands for the timer's start value, since a tick of 0 means that the measurement has not ended.
constexpr UINT64 TICK_AT_TIMER_START = 1;

struct PERF_DATA_AREA {
  PERF_DATA_HEADER Header;
  PERF_DATA_RECORD Records[MAX_RECORDS];

  // A full area takes no more, and a long token is cut.
  void Add(std::string_view Token, UINT32 Duration) {
    if (Header.Count < MAX_RECORDS) {
      PERF_DATA_RECORD& Record = Records[Header.Count++] = {.Token = {}, .Duration = Duration};
      std::copy_n(Token.begin(), std::min(Token.size(), sizeof(Record.Token) - 1), Record.Token);
    }
  }
};

PERF_DATA_AREA* mArea;

// A walk over the measurements that have ended: `for (Measurements Each; Each.Next();)`.
class Measurements {
 public:
  bool Next() {
    do {
      Key = PerfMeasurementGet(Key, &Handle, &Token, &Module, &Start, &End);
    } while (Key != 0 && End == 0);
    return Key != 0;
  }

  const void* Handle = nullptr;
  const CHAR8* Token = nullptr;
  const CHAR8* Module = nullptr;
  UINT64 Start = 0;
  UINT64 End = 0;

 private:
  UINTN Key = 0;
};

// The performance counter, which may count up or down.
class Timer {
 public:
  Timer() { Frequency = PerformanceCounterProperties(&StartValue, &EndValue); }

  [[nodiscard]] UINT64 TicksPerMillisecond() const { return Frequency / 1000; }
  [[nodiscard]] UINT32 Milliseconds(UINT64 Ticks) const { return static_cast<UINT32>(Ticks / TicksPerMillisecond()); }
  [[nodiscard]] UINT64 TicksSoFar() const { return Between(StartValue, PerformanceCounterGet()); }
  [[nodiscard]] UINT64 TicksOf(const Measurements& One) const { return Between(Actual(One.Start), Actual(One.End)); }

 private:
  [[nodiscard]] UINT64 Actual(UINT64 Tick) const { return Tick == TICK_AT_TIMER_START ? StartValue : Tick; }
  [[nodiscard]] UINT64 Between(UINT64 From, UINT64 To) const { return EndValue >= StartValue ? To - From : From - To; }

  UINT64 Frequency = 0;
  UINT64 StartValue = 0;
  UINT64 EndValue = 0;
};

// The file's name without its folders and its extension.
std::string_view GaugeNameFromPdbPath(const CHAR8* PdbFileName) {
  std::string_view Name{PdbFileName, AsciiStrLen(PdbFileName)};
  if (const UINTN Backslash = Name.rfind('\\'); Backslash != std::string_view::npos) {
    Name.remove_prefix(Backslash + 1);
  }
  return {Name.data(), std::min({Name.rfind('.'), Name.size(), MAX_GAUGE_NAME_LENGTH})};
}

// The handle is an image's, or that of one of its driver bindings.
std::string_view ImageGaugeName(EFI_HANDLE Handle) {
  const auto* Image = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(Handle);
  if (const auto* Binding = Image == nullptr ? ProtocolOn<EFI_DRIVER_BINDING_PROTOCOL>(Handle) : nullptr) {
    Image = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(Binding->ImageHandle);
  }
  const CHAR8* PdbFileName = Image != nullptr ? PeCoffDebugFileName(Image->ImageBase, Image->ImageSize) : nullptr;
  return GaugeNameFromPdbPath(PdbFileName != nullptr ? PdbFileName : " ");
}

void AddHandleRecords(const HandleList& Handles, const Timer& Clock) {
  for (EFI_HANDLE Handle : Handles) {
    UINT64 Ticks = 0;
    for (Measurements Each; Each.Next();) {
      Ticks += Each.Handle == Handle ? Clock.TicksOf(Each) : 0;
    }
    if (const UINT32 Duration = Clock.Milliseconds(Ticks); Duration != 0) {
      mArea->Add(ImageGaugeName(Handle), Duration);
    }
  }
}

void AddOtherRecords(const HandleList& Handles, const Timer& Clock) {
  for (Measurements Each; Each.Next();) {
    if (std::ranges::count(Handles, Each.Handle) == 0) {
      mArea->Add({Each.Token, AsciiStrLen(Each.Token)}, Clock.Milliseconds(Clock.TicksOf(Each)));
    }
  }
}

}  // namespace

void ReservePerfDataArea() {
  EFI_PHYSICAL_ADDRESS Address = MAX_UINT32;
  if (mArea != nullptr || EFI_ERROR(gBS->AllocatePages(AllocateMaxAddress, EfiReservedMemoryType,
                                                       SizeToPages(PERF_DATA_AREA_SIZE), &Address))) {
    return;
  }
  mArea = PointerTo<PERF_DATA_AREA>(Address);
  VariableWrite(PERF_DATA_ADDRESS_VARIABLE, PERF_DATA_VENDOR_GUID, VARIABLE_NV_BS_RT, BytesOf(Address));
}

void WritePerfDataRecord(EFI_EVENT /*Event*/, void* /*Context*/) {
  PerfMarkEnd("BDS");
  if (mArea == nullptr) {
    return;
  }
  const Timer Clock;
  const UINT64 HandOverTicks = Clock.TicksSoFar();
  const HandleList Handles = HandleList::All();
  if (EFI_ERROR(Handles.Status())) {
    return;
  }
  mArea->Header = {{}, Clock.TicksPerMillisecond(), HandOverTicks, 0, PERF_DATA_HEADER::SIGNATURE};
  AddHandleRecords(Handles, Clock);
  AddOtherRecords(Handles, Clock);
}
