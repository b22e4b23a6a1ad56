// The provider of the ResetSystem service.
#pragma once

#include <Pi/PeiServices.h>

struct EFI_PEI_RESET_PPI {
  static constexpr EFI_GUID Guid = "EF398D58-9DFD-4103-BF94-78C6F4FE712F"_guid;

  EFI_STATUS (*ResetSystem)(EFI_PEI_SERVICES** PeiServices);
};
