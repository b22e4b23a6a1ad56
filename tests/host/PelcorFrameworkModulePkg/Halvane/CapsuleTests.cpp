// The configuration tables that capsules become after a reset for a flash update.

#include <Library/UefiLib.h>

#include "Halvane/Capsules.h"
#include "Host/Machine.h"
#include "Support/Assertions.h"
#include "Support/HostCore.h"

namespace Halvane {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

using Capsules = CoreTest;

// The count, and then the addresses.
std::vector<UINT64> TableOf(const EFI_CAPSULE_HEADER& Capsule) {
  void* Table = nullptr;
  ConfigTableLookup(&Capsule.CapsuleGuid, &Table);
  const auto* Words = static_cast<const UINT64*>(Table);
  return Words == nullptr ? std::vector<UINT64>{} : std::vector<UINT64>{Words, Words + 1 + Words[0]};
}

TEST_F(Capsules, ThoseThatAskForItArePublishedByTheirGuid) {
  const auto Capsule = [](UINT32 Name, UINT32 Flags) { return EFI_CAPSULE_HEADER{{Name, 0, 0, {}}, 28, Flags, 28}; };
  const EFI_CAPSULE_HEADER Found[] = {Capsule(0xA, 0x2'0000), Capsule(0xB, 0x3'0000), Capsule(0xA, 0x1'0000),
                                      Capsule(0xA, 0x2'0000), Capsule(0xC, 0)};
  for (const EFI_CAPSULE_HEADER& Each : Found) {
    AppendCapsuleHob(BytesOf(Each));
  }
  EXPECT_EQ(ProcessCapsuleHobs(BOOT_WITH_FULL_CONFIGURATION), EFI_INVALID_PARAMETER);
  EXPECT_THAT(TableOf(Found[0]), ElementsAre());
  EXPECT_THAT(Host::gMachine.DebugLog, testing::Not(HasSubstr("PlatformBdsLockNonUpdatableFlash")));

  EXPECT_SUCCESS(ProcessCapsuleHobs(BOOT_ON_FLASH_UPDATE));
  EXPECT_THAT(TableOf(Found[0]), ElementsAre(2, AddressOf(&Found[0]), AddressOf(&Found[3])));
  EXPECT_THAT(TableOf(Found[1]), ElementsAre(1, AddressOf(&Found[1])));
  EXPECT_THAT(TableOf(Found[4]), ElementsAre());
  EXPECT_THAT(Host::gMachine.DebugLog, HasSubstr("PlatformBdsLockNonUpdatableFlash"));
}

TEST_F(Capsules, TheirAbsenceIsExplainedAndTheFlashIsLockedAllTheSame) {
  EXPECT_SUCCESS(ProcessCapsuleHobs(BOOT_ON_FLASH_UPDATE));
  EXPECT_THAT(Host::gMachine.DebugLog, HasSubstr("across a system reset.\r\nPlatformBdsLockNonUpdatableFlash"));
}

}  // namespace
}  // namespace Halvane
