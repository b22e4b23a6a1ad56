// Debug text goes to the virtual machine's debug port. There is no state, so it works in any phase and context.

#include <Library/DebugLib.h>
#include <Library/Hardware.h>
#include <Library/IoLib.h>

namespace {

constexpr UINTN MESSAGE_BUFFER_SIZE = 256;

void WriteToPort(const CHAR8* Format, PrintArguments Arguments) {
  CHAR8 Message[MESSAGE_BUFFER_SIZE];
  const UINTN Length = AsciiVFormat(Message, sizeof(Message), Format, Arguments);
  for (const UINT8 Byte : BytesAt(Message, Length)) {
    PortWrite8(PcdDebugOutputPort, Byte);
  }
}

}  // namespace

EFI_STATUS DebugPortLibInit(void* /*ImageHandle*/, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  return EFI_SUCCESS;
}

void DebugVWrite(UINTN ErrorLevel, const CHAR8* Format, PrintArguments Arguments) {
  ASSERT(Format != nullptr);
  if ((ErrorLevel & DebugErrorLevelGet()) != 0) {
    WriteToPort(Format, Arguments);
  }
}

void DebugAssertFail(const CHAR8* FileName, UINTN LineNumber, const CHAR8* Description) {
  WriteToPort("ASSERT %a(%d): %a\n", PackArguments(FileName, LineNumber, Description));
  if ((PcdDebugFeatureMask & DBGPROP_ASSERT_BREAKPOINT) != 0) {
    CpuBreakpointTrap();
  } else if ((PcdDebugFeatureMask & DBGPROP_ASSERT_HANG) != 0) {
    CpuSpinForever();
  }
}

void DebugStatusFail(const CHAR8* FileName, UINTN LineNumber, EFI_STATUS Status) {
  DEBUG(ERRLVL_ERROR, "\nASSERT_EFI_ERROR (Status = %r)\n", Status);
  DebugAssertFail(FileName, LineNumber, "!EFI_ERROR (Status)");
}
