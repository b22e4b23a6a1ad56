// How long an IDE channel waits. Its transfers are tested under QEMU.
#include "Host/Machine.h"
#include "Storage/Ide/Channel.h"
#include "Support/HostCore.h"

namespace {

using IdeChannel = CoreTest;

// Gives every read of the eight ports from 0x1F0 the same status and measures the virtual time
// that Identify takes. 0x00 and 0xFF must cost nothing, while 0x80, a drive that stays busy, must
// be given up after 30 seconds.
TEST_F(IdeChannel, AnAbsentDriveCostsNoWaitAndAStuckOneEndsAtTheDeadline) {
  const std::pair<UINT8, UINT64> WaitsByStatus[] = {{0x00, 0}, {0xFF, 0}, {0x80, 30}};
  for (const auto& Case : WaitsByStatus) {
    Host::gMachine.AttachPorts(0x1F0, 8, [&Case](UINT16, UINTN) { return Case.first; }, {});
    EFI_PCI_IO_PROTOCOL Pci{};
    Ide::IDENTITY Identity;
    const UINT64 Start = VirtualTime();
    EXPECT_EQ(Ide::Channel(Pci, 0, 0xC000).Identify(0, Identity), Ide::DriveKind::None);
    EXPECT_EQ((VirtualTime() - Start) / TIMER_SECOND, Case.second);
    // The division above drops part seconds, so this catches even a short wait.
    EXPECT_EQ(VirtualTime() == Start, Case.second == 0);
  }
}

}  // namespace
