// The route that writes each report as a line on the serial port.

#include <Library/PrintLib.h>
#include <Library/SerialPortLib.h>
#include <Library/StatusCodeData.h>

#include "Pei/Semblar.h"

namespace Semblar {
namespace {

struct LINE {
  template <typename... Arguments>
  void Append(const CHAR8* Format, Arguments... Values) {
    Length += AsciiFormat(Text + Length, sizeof(Text) - Length, Format, Values...);
  }

  CHAR8 Text[200];
  UINTN Length = 0;
};

// For a report whose data is a whole text: an assertion or a debug message.
bool DescribeMessage(LINE& Line, EFI_STATUS_CODE_TYPE CodeType, EFI_STATUS_CODE_VALUE Value,
                     const EFI_STATUS_CODE_DATA* Data) {
  const CHAR8* Filename;
  const CHAR8* Description;
  UINT32 LineNumber;
  if (ExtractAssertInfoFromStatusData(CodeType, Value, Data, &Filename, &Description, &LineNumber)) {
    Line.Append("\n\rPEI_ASSERT!: %a (%d): %a\n\r", Filename, LineNumber, Description);
    return true;
  }
  UINT32 ErrorLevel;
  Bytes Marker;
  const CHAR8* Format;
  if (ExtractDebugInfoFromStatusData(Data, &ErrorLevel, &Marker, &Format)) {
    Line.Length = AsciiFormatPackedArgs(Line.Text, sizeof(Line.Text), Format, Marker);
    return true;
  }
  return false;
}

const EFI_STATUS_CODE_STRING_DATA* AsAsciiString(const EFI_STATUS_CODE_DATA* Data) {
  if (Data == nullptr || Data->Type != EFI_STATUS_CODE_DATA_TYPE_STRING_GUID) {
    return nullptr;
  }
  const auto* Record = reinterpret_cast<const EFI_STATUS_CODE_STRING_DATA*>(Data);
  return Record->StringType == EFI_STRING_TYPE_ASCII ? Record : nullptr;
}

void DescribeCode(LINE& Line, EFI_STATUS_CODE_TYPE CodeType, EFI_STATUS_CODE_VALUE Value, UINT32 Instance,
                  const EFI_GUID* CallerId, const EFI_STATUS_CODE_DATA* Data) {
  const EFI_STATUS_CODE_TYPE Kind = CodeType & EFI_STATUS_CODE_TYPE_MASK;
  if (Kind == EFI_ERROR_CODE) {
    Line.Append("ERROR: C%x:V%x I%x", CodeType, Value, Instance);
    if (CallerId != nullptr) {
      Line.Append(" %g", CallerId);
    }
    if (Data != nullptr) {
      Line.Append(" %x", Data);
    }
    Line.Append("\n\r");
  } else if (Kind == EFI_PROGRESS_CODE) {
    Line.Append("PROGRESS CODE: V%x I%x\n\r", Value, Instance);
  } else if (const EFI_STATUS_CODE_STRING_DATA* Record = AsAsciiString(Data)) {
    Line.Append("%a\n\r", Record->String);
  } else {
    Line.Append("Undefined: C%x:V%x I%x\n\r", CodeType, Value, Instance);
  }
}

}  // namespace

EFI_STATUS SerialStatusCodeWrite(EFI_STATUS_CODE_TYPE CodeType, EFI_STATUS_CODE_VALUE Value, UINT32 Instance,
                                 const EFI_GUID* CallerId, const EFI_STATUS_CODE_DATA* Data) {
  LINE Line;
  if (Data == nullptr || !DescribeMessage(Line, CodeType, Value, Data)) {
    DescribeCode(Line, CodeType, Value, Instance, CallerId, Data);
  }
  SerialPortSend(Line.Text, Line.Length);
  return EFI_SUCCESS;
}

}  // namespace Semblar
