// The HOB that tells the driver phase about the Xen hypervisor. Without Xen there is none.
#pragma once

#include <Base.h>

inline constexpr EFI_GUID XEN_HYPERVISOR_INFO_GUID = "D3B46F3B-D441-1244-9A12-0012273FC14D"_guid;

struct XEN_HYPERVISOR_INFO {
  EFI_PHYSICAL_ADDRESS HypercallPages;
  UINT64 Reserved;
  UINT16 MajorVersion;
  UINT16 MinorVersion;
  UINT32 Padding;
};
static_assert(sizeof(XEN_HYPERVISOR_INFO) == 24);
