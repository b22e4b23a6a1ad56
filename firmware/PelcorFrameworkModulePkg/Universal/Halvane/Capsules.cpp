// Publishes the capsules that ask for it as configuration tables, one for each GUID, and applies the others.

#include "Halvane/Capsules.h"

#include <Library/CapsuleLib.h>
#include <Library/HobLib.h>
#include <Library/PlatformBdsLib.h>
#include <Library/ServiceTables.h>

namespace Halvane {
namespace {

using CapsuleList = PoolVector<const EFI_CAPSULE_HEADER*>;

// Followed by the addresses of the capsules' headers.
struct EFI_CAPSULE_TABLE {
  UINT32 CapsuleArrayNumber;
  UINT32 Padding;
};
static_assert(sizeof(EFI_CAPSULE_TABLE) == 8);

// In the order of their blocks.
CapsuleList FindCapsules() {
  CapsuleList Capsules;
  for (const EFI_HOB_UEFI_CAPSULE& Hob : HobsOf<EFI_HOB_UEFI_CAPSULE>()) {
    const bool Added = Capsules.Append(PointerTo<const EFI_CAPSULE_HEADER>(Hob.BaseAddress));
    ASSERT(Added, "CapsulePtr != nullptr");
  }
  return Capsules;
}

void ExplainMissingCapsules() {
  DEBUG(ERRLVL_ERROR, "We can not find capsule data in capsule update boot mode.\n");
  DEBUG(ERRLVL_ERROR, "Please check the followings are correct if unexpected capsule update error happens.\n");
  DEBUG(ERRLVL_ERROR, "1. Strovan is built as X64 module when PEI is IA32 and DXE is X64\n");
  DEBUG(ERRLVL_ERROR, "2. Capsule data should persist in memory across a system reset.\n");
}

bool IsToBePublished(const EFI_CAPSULE_HEADER* Capsule) {
  return (Capsule->Flags & CAPSULE_FLAGS_POPULATE_SYSTEM_TABLE) != 0;
}

// Publishes those of the first capsule's GUID, and takes them off the list.
EFI_STATUS PublishFirstGroup(CapsuleList& Capsules) {
  const EFI_GUID& Guid = Capsules[0]->CapsuleGuid;
  const auto IsMember = [&](const EFI_CAPSULE_HEADER* Capsule) { return Capsule->CapsuleGuid == Guid; };
  const auto Count = static_cast<UINT32>(std::ranges::count_if(Capsules, IsMember));

  auto* CapsuleTable =
      static_cast<EFI_CAPSULE_TABLE*>(PoolAllocateRuntime(sizeof(EFI_CAPSULE_TABLE) + Count * sizeof(void*)));
  ASSERT(CapsuleTable != nullptr);
  *CapsuleTable = {Count, 0};
  std::ranges::copy_if(Capsules, reinterpret_cast<const EFI_CAPSULE_HEADER**>(CapsuleTable + 1), IsMember);
  Capsules.RemoveIf(IsMember);
  return gBS->InstallConfigurationTable(&Guid, CapsuleTable);
}

EFI_STATUS PublishCapsules(CapsuleList Capsules) {
  Capsules.RemoveIf([](const EFI_CAPSULE_HEADER* Capsule) { return !IsToBePublished(Capsule); });
  EFI_STATUS Status = EFI_SUCCESS;
  while (!Capsules.empty()) {
    Status = PublishFirstGroup(Capsules);
    ASSERT_EFI_ERROR(Status);
  }
  return Status;
}

}  // namespace

EFI_STATUS ProcessCapsuleHobs(EFI_BOOT_MODE BootMode) {
  if (BootMode != BOOT_ON_FLASH_UPDATE) {
    DEBUG(ERRLVL_ERROR, "Boot mode is not correct for capsule update.\n");
    return EFI_INVALID_PARAMETER;
  }
  const CapsuleList Capsules = FindCapsules();
  if (Capsules.empty()) {
    ExplainMissingCapsules();
  }
  const EFI_STATUS Status = PublishCapsules(FindCapsules());
  for (const EFI_CAPSULE_HEADER* Capsule : Capsules) {
    if (!IsToBePublished(Capsule)) {
      CapsuleImageProcess(Capsule);
    }
  }
  PlatformBdsLockNonUpdatableFlash();
  return Status;
}

}  // namespace Halvane
