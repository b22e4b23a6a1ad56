// Dorvash, the module that serves the dynamic platform settings of the pre-memory phase. All of its state lies in two
// HOBs, so it moves to permanent memory with them and reaches the driver phase.
#pragma once

#include <Pi/PeiServices.h>

namespace Dorvash {

// Without it values can only be read: there is no setting, no callback and no enumeration.
inline FIXED UINT8 PcdFullDatabaseEnable = 1;
inline FIXED UINT32 PcdVpdBase = 0;
inline FIXED UINT32 PcdCallbacksPerToken = 8;

EFI_STATUS PcdModuleEntry(EFI_PEI_FILE_HANDLE FileHandle, EFI_PEI_SERVICES** PeiServices);

}  // namespace Dorvash
