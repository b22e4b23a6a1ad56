// The dynamic platform settings: their token numbers, and the table of services that both phases offer for them.
#pragma once

#include <Base.h>

// 64 bits: the address of the memory that keeps the non-volatile variables.
inline constexpr UINTN PcdReservedVariableStore = 1;
// 16 bits: means nothing to the boot code, which only writes it back when it is set.
inline constexpr UINTN PcdPlatformToken2 = 2;
// 16 bits: seconds.
inline constexpr UINTN PcdBootTimeout = 3;
// Boolean: cleared by the memory test.
inline constexpr UINTN PcdMemoryTestPending = 4;
// 64 bits: the event to signal after a non-volatile variable has changed.
inline constexpr UINTN PcdVariableSaveEvent = 5;

using PCD_CALLBACK = void (*)(const EFI_GUID* CallBackGuid, UINTN CallBackToken, void* TokenData, UINTN TokenDataSize);

// The ByGuid members take a token number within the token space that the GUID names.
struct PCD_SERVICES {
  void (*SelectSku)(UINTN SkuId);

  UINT8 (*GetU8)(UINTN Token);
  UINT16 (*GetU16)(UINTN Token);
  UINT32 (*GetU32)(UINTN Token);
  UINT64 (*GetU64)(UINTN Token);
  void* (*GetPointer)(UINTN Token);
  BOOLEAN (*GetBoolean)(UINTN Token);
  UINTN (*GetValueSize)(UINTN Token);

  UINT8 (*GetU8ByGuid)(const EFI_GUID* Space, UINTN Token);
  UINT16 (*GetU16ByGuid)(const EFI_GUID* Space, UINTN Token);
  UINT32 (*GetU32ByGuid)(const EFI_GUID* Space, UINTN Token);
  UINT64 (*GetU64ByGuid)(const EFI_GUID* Space, UINTN Token);
  void* (*GetPointerByGuid)(const EFI_GUID* Space, UINTN Token);
  BOOLEAN (*GetBooleanByGuid)(const EFI_GUID* Space, UINTN Token);
  UINTN (*GetValueSizeByGuid)(const EFI_GUID* Space, UINTN Token);

  EFI_STATUS (*SetU8)(UINTN Token, UINT8 Value);
  EFI_STATUS (*SetU16)(UINTN Token, UINT16 Value);
  EFI_STATUS (*SetU32)(UINTN Token, UINT32 Value);
  EFI_STATUS (*SetU64)(UINTN Token, UINT64 Value);
  EFI_STATUS (*SetPointer)(UINTN Token, UINTN* SizeOfBuffer, const void* Buffer);
  EFI_STATUS (*SetBoolean)(UINTN Token, BOOLEAN Value);

  EFI_STATUS (*SetU8ByGuid)(const EFI_GUID* Space, UINTN Token, UINT8 Value);
  EFI_STATUS (*SetU16ByGuid)(const EFI_GUID* Space, UINTN Token, UINT16 Value);
  EFI_STATUS (*SetU32ByGuid)(const EFI_GUID* Space, UINTN Token, UINT32 Value);
  EFI_STATUS (*SetU64ByGuid)(const EFI_GUID* Space, UINTN Token, UINT64 Value);
  EFI_STATUS (*SetPointerByGuid)(const EFI_GUID* Space, UINTN Token, UINTN* SizeOfBuffer, const void* Buffer);
  EFI_STATUS (*SetBooleanByGuid)(const EFI_GUID* Space, UINTN Token, BOOLEAN Value);

  // A null Space stands for the tokens that have none.
  EFI_STATUS (*RegisterSetCallback)(const EFI_GUID* Space, UINTN Token, PCD_CALLBACK Callback);
  EFI_STATUS (*UnregisterSetCallback)(const EFI_GUID* Space, UINTN Token, PCD_CALLBACK Callback);
  EFI_STATUS (*NextToken)(const EFI_GUID* Space, UINTN* Token);
  EFI_STATUS (*NextTokenSpace)(const EFI_GUID** Space);
};
static_assert(sizeof(PCD_SERVICES) == 31 * sizeof(void*));

// The GUID HOB in which the pre-memory phase hands its tokens on, and where in its data the store's address lies.
inline constexpr EFI_GUID PCD_TOKEN_DATABASE_GUID = "EA296D92-0B69-423C-8C28-33B4E0A91268"_guid;
inline constexpr UINTN PCD_VARIABLE_STORE_OFFSET = 40;
