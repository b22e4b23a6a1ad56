// Semblar, the module that receives the status codes of the pre-memory phase and passes each to the routes that are on.
#pragma once

#include <Pi/PeiServices.h>

namespace Semblar {

inline FIXED UINT8 PcdStatusSerialRoute = 0;
inline FIXED UINT8 PcdStatusMemoryRoute = 1;
inline FIXED UINT8 PcdStatusHookRoute = 0;

// In KiB. A HOB has room for 63 at most.
inline FIXED UINT16 PcdStatusMemoryLogSize = 1;

EFI_STATUS StatusCodeModuleEntry(EFI_PEI_FILE_HANDLE FileHandle, EFI_PEI_SERVICES** PeiServices);

EFI_STATUS MemoryLogCreate();
EFI_STATUS MemoryLogAppend(EFI_STATUS_CODE_TYPE CodeType, EFI_STATUS_CODE_VALUE Value, UINT32 Instance);

// CallerId and Data may be null.
EFI_STATUS SerialStatusCodeWrite(EFI_STATUS_CODE_TYPE CodeType, EFI_STATUS_CODE_VALUE Value, UINT32 Instance,
                                 const EFI_GUID* CallerId, const EFI_STATUS_CODE_DATA* Data);

}  // namespace Semblar
