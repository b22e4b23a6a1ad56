// The walk over the list of hand-off blocks. It relies on the list being well formed, as the PEI foundation keeps it.
#include <Library/DebugLib.h>
#include <Library/HobLib.h>

EFI_HOB_GENERIC_HEADER* HobNextOfType(EFI_HOB_TYPE Type, const void* HobStart) {
  ASSERT(HobStart != nullptr);
  auto* Hob = PointerTo<EFI_HOB_GENERIC_HEADER>(AddressOf(HobStart));
  for (; Hob->HobType != EFI_HOB_TYPE_END_OF_HOB_LIST; Hob = HobAfter(Hob)) {
    if (Hob->HobType == Type) {
      return Hob;
    }
  }
  return nullptr;
}

EFI_HOB_GUID_TYPE* HobNextGuid(const EFI_GUID& Guid, const void* HobStart) {
  for (EFI_HOB_GUID_TYPE& Hob : HobsOf<EFI_HOB_GUID_TYPE>(HobStart)) {
    if (Hob.Name == Guid) {
      return &Hob;
    }
  }
  return nullptr;
}
