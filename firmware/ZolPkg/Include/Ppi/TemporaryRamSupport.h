// The reset code's part in the move from temporary to permanent memory.
#pragma once

#include <Pi/PeiServices.h>

struct EFI_PEI_TEMPORARY_RAM_SUPPORT_PPI {
  static constexpr EFI_GUID Guid = "DBE23AA9-A345-4B97-85B6-B226F1617389"_guid;

  // Copies the range, and returns with the stack pointer moved into the copy.
  EFI_STATUS (*TemporaryRamMigration)(EFI_PEI_SERVICES** PeiServices, EFI_PHYSICAL_ADDRESS TemporaryMemoryBase,
                                      EFI_PHYSICAL_ADDRESS PermanentMemoryBase, UINTN CopySize);
};
