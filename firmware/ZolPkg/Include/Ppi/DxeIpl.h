// The loader of the driver phase, which the foundation calls last.
#pragma once

#include <Pi/PeiServices.h>

struct EFI_DXE_IPL_PPI {
  static constexpr EFI_GUID Guid = "0AE8CE5D-E448-4437-A8D7-EBF5F194F731"_guid;

  // Does not return.
  EFI_STATUS (*Entry)(const EFI_DXE_IPL_PPI* This, EFI_PEI_SERVICES** PeiServices, EFI_HOB_HANDOFF_INFO_TABLE* HobList);
};
