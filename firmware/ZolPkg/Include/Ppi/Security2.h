// The platform's say in whether a module may run.
#pragma once

#include <Pi/PeiServices.h>

struct EFI_PEI_SECURITY2_PPI {
  static constexpr EFI_GUID Guid = "DCD0BE23-9586-40F4-B643-06522CED4EDE"_guid;

  EFI_STATUS (*AuthenticationState)(EFI_PEI_SERVICES** PeiServices, const EFI_PEI_SECURITY2_PPI* This,
                                    UINT32 AuthenticationStatus, EFI_PEI_FV_HANDLE FvHandle,
                                    EFI_PEI_FILE_HANDLE FileHandle, BOOLEAN* DeferExecution);
};
