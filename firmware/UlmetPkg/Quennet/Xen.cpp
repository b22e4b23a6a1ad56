// Finding the Xen hypervisor, and giving it pages to fill with its hypercall stubs.

#include <Guid/XenInfo.h>
#include <Library/CpuLib.h>
#include <Library/DebugLib.h>
#include <Library/PeiMemoryAllocationLib.h>
#include <Library/StringLib.h>

#include "Quennet/Platform.h"
#include "Quennet/ResourceHobs.h"

namespace Quennet {
namespace {

// Xen moves its leaves up when it also poses as another hypervisor.
constexpr UINT32 FIRST_HYPERVISOR_LEAF = 0x4000'0000;
constexpr UINT32 LAST_HYPERVISOR_LEAF = 0x4000'FFFF;
constexpr UINT32 HYPERVISOR_LEAF_STEP = 0x100;

// From the signature leaf on.
constexpr UINT32 XEN_VERSION_LEAF = 1;
constexpr UINT32 XEN_HYPERCALL_LEAF = 2;

constexpr UINT64 XEN_RESERVED_SIZE = 16_MiB;

// 0 when there is none.
UINT32 XenSignatureLeafFind() {
  for (UINT32 Leaf = FIRST_HYPERVISOR_LEAF; Leaf <= LAST_HYPERVISOR_LEAF; Leaf += HYPERVISOR_LEAF_STEP) {
    UINT32 Signature[4]{};
    CpuidExecute(Leaf, nullptr, &Signature[0], &Signature[1], &Signature[2]);
    if (AsciiStrCompare(reinterpret_cast<const CHAR8*>(Signature), "XenVMMXenVMM") == 0) {
      return Leaf;
    }
  }
  return 0;
}

EFI_STATUS XenHypercallSetUp(UINT32 Leaf) {
  UINT32 PageCount;
  UINT32 Msr;
  CpuidExecute(Leaf + XEN_HYPERCALL_LEAF, &PageCount, &Msr, nullptr, nullptr);
  const UINTN Pages = AddressOf(AllocPages(PageCount));
  if (Pages == 0) {
    return EFI_OUT_OF_RESOURCES;
  }
  // Xen takes a page's index in the low bits of its address.
  for (UINTN Index = 0; Index < PageCount; ++Index) {
    MsrWrite64(Msr, Pages + PagesToSize(Index) + Index);
  }

  UINT32 Version;
  CpuidExecute(Leaf + XEN_VERSION_LEAF, &Version, nullptr, nullptr, nullptr);
  const XEN_HYPERVISOR_INFO Info{
      .HypercallPages = Pages,
      .MajorVersion = static_cast<UINT16>(Version >> 16),
      .MinorVersion = static_cast<UINT16>(Version),
  };
  DEBUG(ERRLVL_ERROR, "Detected Xen version %d.%d\n", Info.MajorVersion, Info.MinorVersion);
  AddGuidHobWithData(&XEN_HYPERVISOR_INFO_GUID, &Info, sizeof(Info));
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS XenProbe() {
  const UINT32 Leaf = XenSignatureLeafFind();
  if (Leaf == 0) {
    return EFI_NOT_FOUND;
  }
  DEBUG(ERRLVL_INFO, "Xen was detected\n");
  XenHypercallSetUp(Leaf);
  ReservedMemoryHobAdd(MMIO_HOLE_END, XEN_RESERVED_SIZE);
  return EFI_SUCCESS;
}

}  // namespace Quennet
