// What the base libraries do on I/O ports: debug messages and assertions, PCI configuration, the serial port.
#include <Library/DebugLib.h>
#include <Library/IoLib.h>
#include <Library/PciLib.h>
#include <Library/SerialPortLib.h>

#include "Host/Machine.h"
#include "Support/Assertions.h"
#include "Support/PciConfigSpace.h"

namespace {

using Host::gMachine;
using testing::ElementsAre;
using testing::MatchesRegex;
using testing::Pair;

TEST(Debug, MessagesAreMaskedByLevelAndCut) {
  DebugWrite(ERRLVL_DISPATCH, "masked");
  DEBUG(ERRLVL_INFO | ERRLVL_LOAD, "a\n%d", 5);
  EXPECT_EQ(gMachine.DebugLog, "a\r\n5");
  DEBUG(ERRLVL_VERBOSE, "%300d", 1);
  EXPECT_EQ(gMachine.DebugLog.size(), 4U + 255);
}

TEST(Debug, TheFeatureMaskDecidesHowAnAssertionEnds) {
  EXPECT_ASSERTS(ASSERT(false), "dead loop");
  PcdDebugFeatureMask = DBGPROP_ASSERT | DBGPROP_ASSERT_HANG | DBGPROP_ASSERT_BREAKPOINT;
  EXPECT_ASSERTS(ASSERT(false), "breakpoint");

  PcdDebugFeatureMask = 0;
  ASSERT((ADD_FAILURE(), false));

  PcdDebugFeatureMask = DBGPROP_ASSERT | DBGPROP_PRINT;
  ASSERT_EFI_ERROR(EFI_NOT_FOUND);
  EXPECT_THAT(gMachine.DebugLog, MatchesRegex("\r\nASSERT_EFI_ERROR \\(Status = Not Found\\)\r\n"
                                              "ASSERT tests/host/ZolPkg/BaseLib/PortTests.cpp\\([0-9]+\\): "
                                              "!EFI_ERROR \\(Status\\)\r\n"));
}

TEST(Debug, AssertionsNameTheirFileFromTheFirmwareFolderOn) {
  EXPECT_ASSERTS(PortRead32(0x402), "ASSERT ZolPkg/Library/BaseIoLibIntrinsic/IoLibGcc.cpp(");
  EXPECT_STREQ(ASSERTION_TEXT<"Is(true_, nullptr) == true">.data(), "Is(true_, ((void *) 0)) == ((BOOLEAN)(1==1))");
}

TEST(Pci, AccessReachesItsRegisterAndLeavesNoTrace) {
  PciConfigSpace Config;
  Config.Write(PciAddress(0, 1, 1, 0x40), 4, 0x0102'0304);
  PortWrite32(0xCF8, 0x1234);
  gMachine.InterruptsEnabled = true;

  EXPECT_EQ(PciConfigRead8(0x9041), 0x03);
  EXPECT_EQ(PciConfigOr16(0x9042, 0x8000), 0x8102);
  EXPECT_EQ(PciConfigAndThenOr32(0x9040, 0xFFFF'0000, 0x55), 0x8102'0055);
  EXPECT_EQ(PortRead32(0xCF8), 0x1234U);
  EXPECT_TRUE(gMachine.InterruptsEnabled);

  EXPECT_ASSERTS(PciConfigOr16(0x9041, 0), "((Address) & (~0xffff0ff | (1))) == 0");
  EXPECT_ASSERTS(PciConfigRead8(0x100), "((Address) & (~0xffff0ff | (0))) == 0");
}

TEST(SerialPort, IsSetUpAndWaitsForTheTransmitter) {
  std::vector<std::pair<int, int>> Writes;
  int Polls = 0;
  gMachine.AttachPorts(
      0x3F8, 8, [&](UINT16, UINTN) { return ++Polls < 3 ? 0 : 0x20; },
      [&](UINT16 Port, UINTN, UINT32 Value) { Writes.emplace_back(Port, Value); });
  SerialPortSetup();
  EXPECT_EQ(SerialPortSend("A", 1), 1U);
  EXPECT_EQ(Polls, 3);
  EXPECT_THAT(Writes,
              ElementsAre(Pair(0x3FB, 0x87), Pair(0x3F9, 0), Pair(0x3F8, 1), Pair(0x3FB, 0x07), Pair(0x3F8, 'A')));
}

}  // namespace
