// A performance log that keeps nothing.
#include <Library/DebugLib.h>
#include <Library/PerformanceLib.h>

EFI_STATUS PerfMeasureStart(const void* /*Handle*/, const CHAR8* /*Token*/, const CHAR8* /*Module*/,
                            UINT64 /*TimeStamp*/) {
  return EFI_SUCCESS;
}

EFI_STATUS PerfMeasureEnd(const void* /*Handle*/, const CHAR8* /*Token*/, const CHAR8* /*Module*/,
                          UINT64 /*TimeStamp*/) {
  return EFI_SUCCESS;
}

UINTN PerfMeasurementGet(UINTN /*LogEntryKey*/, const void** Handle, const CHAR8** Token, const CHAR8** Module,
                         UINT64* StartTimeStamp, UINT64* EndTimeStamp) {
  ASSERT(Handle != nullptr);
  ASSERT(Token != nullptr);
  ASSERT(Module != nullptr);
  ASSERT(StartTimeStamp != nullptr);
  ASSERT(EndTimeStamp != nullptr);
  return 0;
}
