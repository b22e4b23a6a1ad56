// What becomes of a status code: its record in the memory log, and its text on the serial port.
#include <Guid/StatusCodeMemoryLog.h>
#include <Library/PeiHobLib.h>
#include <Library/StatusCodeData.h>

#include "Host/Machine.h"
#include "Pei/Semblar.h"
#include "Support/Assertions.h"
#include "Support/HostPei.h"

namespace Semblar {
namespace {

struct SemblarTest : testing::Test {
  SemblarTest() {
    Host::gMachine.AttachPorts(0x3F8, 1, {}, [this](UINT16, UINTN, UINT32 Byte) { Serial += static_cast<char>(Byte); });
  }

  // Returns what the report put on the serial port.
  std::string Report(UINT32 Type, UINT32 Value, const void* Data = nullptr, const EFI_GUID* Caller = nullptr) {
    Serial.clear();
    EXPECT_SUCCESS((*Services)->ReportStatusCode(Services, Type, Value, 2, Caller,
                                                 static_cast<const EFI_STATUS_CODE_DATA*>(Data)));
    return Serial;
  }

  EFI_PEI_SERVICES** Services = StartPeiServices();
  std::string Serial;
};

TEST_F(SemblarTest, TheLogOverwritesItsOldestRecord) {
  StatusCodeModuleEntry(nullptr, Services);
  for (UINT32 Value = 0; Value <= 85; ++Value) {
    EXPECT_EQ(Report(EFI_PROGRESS_CODE, Value), "");
  }
  const Bytes Data = GuidHobData(*HobFirstGuid(STATUS_CODE_MEMORY_LOG_GUID));
  ASSERT_EQ(Data.size(), 1032U);
  const std::span Words{reinterpret_cast<const UINT32*>(Data.data()), 8};
  EXPECT_THAT(std::vector(Words.begin(), Words.end()), testing::ElementsAre(0x0001'0001, 85, 1, 85, 2, 1, 1, 2));
}

TEST_F(SemblarTest, EachKindOfReportHasItsSerialText) {
  PcdStatusSerialRoute = PcdStatusHookRoute = 1;
  PcdStatusMemoryRoute = 0;
  StatusCodeModuleEntry(nullptr, Services);
  EXPECT_EQ(HobFirstGuid(STATUS_CODE_MEMORY_LOG_GUID), nullptr);

  const struct {
    ASSERT_STATUS_DATA Record{.LineNumber = 12};
    CHAR8 Texts[12] = "File\0A == B";
  } Assertion;
  const struct {
    DEBUG_MESSAGE_STATUS_DATA Record{.Header{.Type = EFI_STATUS_CODE_DATA_TYPE_DEBUG_GUID},
                                     .Arguments{7, 0, 0, 0, 0, 0, 0, 0, 0xAB}};
    CHAR8 Format[12] = "%d %x%300c";
  } Message;
  alignas(8) const EFI_STATUS_CODE_STRING_DATA String{{.Type = EFI_STATUS_CODE_DATA_TYPE_STRING_GUID}, 0, "hello"};

  EXPECT_EQ(Report(0x9000'0002, 0x0302'0007, &Assertion), "\r\nPEI_ASSERT!: File (12): A == B\r\n");
  EXPECT_EQ(Report(EFI_DEBUG_CODE, 0, &Message), "7 AB" + std::string(195, ' '));
  EXPECT_EQ(Report(EFI_DEBUG_CODE, 0, &String), "hello\r\n");
  EXPECT_EQ(Report(EFI_DEBUG_CODE, 0xA), "Undefined: C3:VA I2\r\n");
  EXPECT_EQ(Report(EFI_PROGRESS_CODE, 0xA, &String), "PROGRESS CODE: VA I2\r\n");
  EXPECT_EQ(Report(0x9000'0002, 7), "ERROR: C90000002:V7 I2\r\n");
  EXPECT_THAT(Report(0x4000'0002, 7, &String, &ZERO_GUID),
              testing::MatchesRegex("ERROR: C40000002:V7 I2 00000000-0000-0000-0000-000000000000 [0-9A-F]+\r\n"));
}

}  // namespace
}  // namespace Semblar
