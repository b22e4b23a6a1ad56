// Reading UEFI variables in the pre-memory phase.
#pragma once

#include <Base.h>

struct EFI_PEI_READ_ONLY_VARIABLE2_PPI {
  static constexpr EFI_GUID Guid = "2AB86EF5-ECB5-4134-B556-3854CA1FE1B4"_guid;

  EFI_STATUS (*GetVariable)(const EFI_PEI_READ_ONLY_VARIABLE2_PPI* This, const CHAR16* VariableName,
                            const EFI_GUID* VariableGuid, UINT32* Attributes, UINTN* DataSize, void* Data);
  EFI_STATUS (*NextVariableName)(const EFI_PEI_READ_ONLY_VARIABLE2_PPI* This, UINTN* VariableNameSize,
                                 CHAR16* VariableName, EFI_GUID* VariableGuid);
};
