// The dynamic platform settings in the pre-memory phase.
#pragma once

#include <Pi/Pcd.h>

inline constexpr EFI_GUID PCD_SERVICE_PPI_GUID = "06E81C58-4AD7-44BC-8390-F10265F72480"_guid;

struct PCD_SERVICE_PPI : PCD_SERVICES {
  static constexpr EFI_GUID Guid = PCD_SERVICE_PPI_GUID;
};

using EFI_PEI_PCD_PPI_CALLBACK = PCD_CALLBACK;

// PI's form of the same services, in which every token belongs to a token space.
struct EFI_PEI_PCD_PPI {
  static constexpr EFI_GUID Guid = "01F34D25-4DE2-23AD-3FF3-36353FF323F1"_guid;

  decltype(PCD_SERVICES::SelectSku) SetSku;
  decltype(PCD_SERVICES::GetU8ByGuid) Get8;
  decltype(PCD_SERVICES::GetU16ByGuid) Get16;
  decltype(PCD_SERVICES::GetU32ByGuid) Get32;
  decltype(PCD_SERVICES::GetU64ByGuid) Get64;
  decltype(PCD_SERVICES::GetPointerByGuid) GetPtr;
  decltype(PCD_SERVICES::GetBooleanByGuid) GetBool;
  decltype(PCD_SERVICES::GetValueSizeByGuid) GetSize;
  decltype(PCD_SERVICES::SetU8ByGuid) Set8;
  decltype(PCD_SERVICES::SetU16ByGuid) Set16;
  decltype(PCD_SERVICES::SetU32ByGuid) Set32;
  decltype(PCD_SERVICES::SetU64ByGuid) Set64;
  decltype(PCD_SERVICES::SetPointerByGuid) SetPtr;
  decltype(PCD_SERVICES::SetBooleanByGuid) SetBool;
  decltype(PCD_SERVICES::RegisterSetCallback) CallbackOnSet;
  decltype(PCD_SERVICES::UnregisterSetCallback) CancelCallback;
  decltype(PCD_SERVICES::NextToken) GetNextToken;
  decltype(PCD_SERVICES::NextTokenSpace) GetNextTokenSpace;
};
static_assert(sizeof(EFI_PEI_PCD_PPI) == 18 * sizeof(void*));
