// Starting, growing and moving the list of hand-off blocks.
#include "Pei/Hob/Hob.h"

#include <Library/DebugLib.h>

namespace Ostrel {
namespace {

void ListEndAt(EFI_HOB_HANDOFF_INFO_TABLE& Handoff, EFI_PHYSICAL_ADDRESS Address) {
  *PointerTo<EFI_HOB_GENERIC_HEADER>(Address) = {EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof(EFI_HOB_GENERIC_HEADER), 0};
  Handoff.EfiEndOfHobList = Address;
  Handoff.EfiFreeMemoryBottom = Address + sizeof(EFI_HOB_GENERIC_HEADER);
}

}  // namespace

EFI_HOB_HANDOFF_INFO_TABLE* BuildHandoffTable(EFI_BOOT_MODE BootMode, EFI_PHYSICAL_ADDRESS MemoryBegin,
                                              UINT64 MemoryLength) {
  auto* Handoff = PointerTo<EFI_HOB_HANDOFF_INFO_TABLE>(MemoryBegin);
  *Handoff = {
      .Header = {EFI_HOB_TYPE_HANDOFF, sizeof(*Handoff), 0},
      .Version = EFI_HOB_HANDOFF_TABLE_VERSION,
      .BootMode = BootMode,
      .EfiMemoryTop = MemoryBegin + MemoryLength,
      .EfiMemoryBottom = MemoryBegin,
      .EfiFreeMemoryTop = MemoryBegin + MemoryLength,
  };
  ListEndAt(*Handoff, MemoryBegin + sizeof(*Handoff));
  return Handoff;
}

void RebaseHobList(FOUNDATION_INSTANCE& Instance) {
  Instance.HobListHead = Instance.HeapShift.Applied(Instance.HobListHead);
  EFI_HOB_HANDOFF_INFO_TABLE& Handoff = *Instance.HobListHead;
  Handoff.EfiMemoryTop = Instance.PermanentMemoryBase + Instance.PermanentMemoryLength;
  Handoff.EfiMemoryBottom = Instance.PermanentMemoryBase;
  Handoff.EfiFreeMemoryTop = Instance.PermanentFreeTop;
  ListEndAt(Handoff, Instance.HeapShift.Applied(Handoff.EfiEndOfHobList));
}

EFI_STATUS FoundationGetHobList(EFI_PEI_SERVICES** PeiServices, void** HobList) {
  if (IsDebugCodeEnabled() && HobList == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *HobList = InstanceOf(PeiServices).HobListHead;
  return EFI_SUCCESS;
}

EFI_STATUS PeiCreateHob(EFI_PEI_SERVICES** PeiServices, EFI_HOB_TYPE Type, UINT16 Length, void** Hob) {
  RETURN_IF_ERROR(FoundationGetHobList(PeiServices, Hob));
  auto& Handoff = *static_cast<EFI_HOB_HANDOFF_INFO_TABLE*>(*Hob);

  // A block without length would stop every walk of the list on the spot.
  if (Length == 0 || Length > MAX_HOB_LENGTH) {
    return EFI_INVALID_PARAMETER;
  }
  const auto HobLength = static_cast<UINT16>(AlignUp(Length, HOB_ALIGNMENT));
  if (!RangeFits(Handoff.EfiFreeMemoryBottom, HobLength, Handoff.EfiFreeMemoryTop)) {
    DEBUG(ERRLVL_ERROR, "PeiCreateHob fail: Length - 0x%08x\n", HobLength);
    DEBUG(ERRLVL_ERROR, "  FreeMemoryTop    - 0x%08x\n", Handoff.EfiFreeMemoryTop);
    DEBUG(ERRLVL_ERROR, "  FreeMemoryBottom - 0x%08x\n", Handoff.EfiFreeMemoryBottom);
    return EFI_OUT_OF_RESOURCES;
  }

  auto* Header = PointerTo<EFI_HOB_GENERIC_HEADER>(Handoff.EfiEndOfHobList);
  *Header = {Type, HobLength, 0};
  ListEndAt(Handoff, AddressOf(Header) + HobLength);
  *Hob = Header;
  return EFI_SUCCESS;
}

}  // namespace Ostrel
