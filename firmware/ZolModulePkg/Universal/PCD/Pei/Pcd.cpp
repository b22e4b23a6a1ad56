// Dorvash's entry, and the members of its two PPIs.

#include "Pei/Pcd.h"

#include <Library/BaseMemoryLib.h>
#include <Library/DebugLib.h>
#include <Library/PeiServicesLib.h>
#include <Ppi/Pcd.h>

#include <algorithm>

#include "Pei/Service.h"

namespace Dorvash {
namespace {

// A missing token reads as 0.
template <typename T>
T Get(UINTN TokenNumber) {
  T Value = 0;
  if (const void* Address = TokenValueAddress(TokenNumber, sizeof(T))) {
    CopyMem(&Value, Address, sizeof(T));
  }
  return Value;
}

template <typename T>
T GetByGuid(const EFI_GUID* Guid, UINTN TokenNumber) {
  return Get<T>(ExTokenToLocalToken(Guid, TokenNumber));
}

template <typename T>
EFI_STATUS Set(UINTN TokenNumber, T Value) {
  UINTN Size = sizeof(Value);
  return TokenValueStore(TokenNumber, &Value, &Size, false);
}

template <typename T>
EFI_STATUS SetByGuid(const EFI_GUID* Guid, UINTN TokenNumber, T Value) {
  UINTN Size = sizeof(Value);
  return ExTokenValueStore(Guid, TokenNumber, &Value, &Size, false);
}

constexpr auto PeiPcdGetU8 = Get<UINT8>;
constexpr auto PeiPcdGetU16 = Get<UINT16>;
constexpr auto PeiPcdGetU32 = Get<UINT32>;
constexpr auto PeiPcdGetU64 = Get<UINT64>;
constexpr auto PeiPcdGetBoolean = Get<BOOLEAN>;
constexpr auto PeiPcdGetU8ByGuid = GetByGuid<UINT8>;
constexpr auto PeiPcdGetU16ByGuid = GetByGuid<UINT16>;
constexpr auto PeiPcdGetU32ByGuid = GetByGuid<UINT32>;
constexpr auto PeiPcdGetU64ByGuid = GetByGuid<UINT64>;
constexpr auto PeiPcdGetBooleanByGuid = GetByGuid<BOOLEAN>;
constexpr auto PeiPcdSetU8 = Set<UINT8>;
constexpr auto PeiPcdSetU16 = Set<UINT16>;
constexpr auto PeiPcdSetU32 = Set<UINT32>;
constexpr auto PeiPcdSetU64 = Set<UINT64>;
constexpr auto PeiPcdSetBoolean = Set<BOOLEAN>;
constexpr auto PeiPcdSetU8ByGuid = SetByGuid<UINT8>;
constexpr auto PeiPcdSetU16ByGuid = SetByGuid<UINT16>;
constexpr auto PeiPcdSetU32ByGuid = SetByGuid<UINT32>;
constexpr auto PeiPcdSetU64ByGuid = SetByGuid<UINT64>;
constexpr auto PeiPcdSetBooleanByGuid = SetByGuid<BOOLEAN>;

void PeiPcdSelectSku(UINTN SkuId) {
  *DatabaseAt<UINT8>(PcdDatabaseLayout.ActiveSkuId) = static_cast<UINT8>(SkuId);
}

void* PeiPcdGetPointer(UINTN TokenNumber) {
  return TokenValueAddress(TokenNumber, 0);
}

void* PeiPcdGetPointerByGuid(const EFI_GUID* Guid, UINTN TokenNumber) {
  return PeiPcdGetPointer(ExTokenToLocalToken(Guid, TokenNumber));
}

UINTN PeiPcdGetSizeByGuid(const EFI_GUID* Guid, UINTN TokenNumber) {
  return PeiPcdGetSize(ExTokenToLocalToken(Guid, TokenNumber));
}

EFI_STATUS PeiPcdSetPointer(UINTN TokenNumber, UINTN* SizeOfBuffer, const void* Buffer) {
  return TokenValueStore(TokenNumber, Buffer, SizeOfBuffer, true);
}

EFI_STATUS PeiPcdSetPointerByGuid(const EFI_GUID* Guid, UINTN TokenNumber, UINTN* SizeOfBuffer, const void* Buffer) {
  return ExTokenValueStore(Guid, TokenNumber, Buffer, SizeOfBuffer, true);
}

EFI_STATUS PeiPcdRegisterSetCallback(const EFI_GUID* Guid, UINTN TokenNumber, EFI_PEI_PCD_PPI_CALLBACK Callback) {
  return SetCallbackSlotUpdate(Guid, TokenNumber, Callback, true);
}

EFI_STATUS PeiPcdUnregisterSetCallback(const EFI_GUID* Guid, UINTN TokenNumber, EFI_PEI_PCD_PPI_CALLBACK Callback) {
  return SetCallbackSlotUpdate(Guid, TokenNumber, Callback, false);
}

bool IsInSpace(const EX_TOKEN_MAP_ENTRY& Entry, const EFI_GUID* Guid) {
  return GuidEqual(TokenSpaceGuid(Entry.GuidIndex), Guid);
}

// An enumeration starts from NO_TOKEN and ends with it. A space that the map lacks simply has no tokens.
EFI_STATUS PeiPcdNextToken(const EFI_GUID* Guid, UINTN* TokenNumber) {
  if (PcdFullDatabaseEnable == 0) {
    return EFI_UNSUPPORTED;
  }
  if (Guid == nullptr) {
    if (*TokenNumber > NonExTokenCount()) {
      return EFI_NOT_FOUND;
    }
    *TokenNumber = *TokenNumber < NonExTokenCount() ? *TokenNumber + 1 : NO_TOKEN;
    return EFI_SUCCESS;
  }
  UINTN Next = NO_TOKEN;
  for (const EX_TOKEN_MAP_ENTRY& Entry : ExTokenMap()) {
    const UINTN Number = Entry.SpaceTokenNumber;
    if (IsInSpace(Entry, Guid) && Number > *TokenNumber && (Next == NO_TOKEN || Number < Next)) {
      Next = Number;
    }
  }
  *TokenNumber = Next;
  return EFI_SUCCESS;
}

// The same from null to null. The GUID table also names the vendors of variables, which are no token spaces.
EFI_STATUS PeiPcdNextTokenSpace(const EFI_GUID** Guid) {
  if (PcdFullDatabaseEnable == 0) {
    return EFI_UNSUPPORTED;
  }
  ASSERT(Guid != nullptr);
  bool Passed = *Guid == nullptr;
  for (UINTN Index = 0; Index < PcdDatabaseLayout.GuidCount; ++Index) {
    const EFI_GUID* Space = TokenSpaceGuid(Index);
    if (std::ranges::none_of(ExTokenMap(), [Space](const auto& Entry) { return IsInSpace(Entry, Space); })) {
      continue;
    }
    if (Passed) {
      *Guid = Space;
      return EFI_SUCCESS;
    }
    Passed = GuidEqual(Space, *Guid);
  }
  if (!Passed) {
    return EFI_NOT_FOUND;
  }
  *Guid = nullptr;
  return EFI_SUCCESS;
}

constexpr PCD_SERVICE_PPI SERVICE_PPI{{
    .SelectSku = PeiPcdSelectSku,
    .GetU8 = PeiPcdGetU8,
    .GetU16 = PeiPcdGetU16,
    .GetU32 = PeiPcdGetU32,
    .GetU64 = PeiPcdGetU64,
    .GetPointer = PeiPcdGetPointer,
    .GetBoolean = PeiPcdGetBoolean,
    .GetValueSize = PeiPcdGetSize,
    .GetU8ByGuid = PeiPcdGetU8ByGuid,
    .GetU16ByGuid = PeiPcdGetU16ByGuid,
    .GetU32ByGuid = PeiPcdGetU32ByGuid,
    .GetU64ByGuid = PeiPcdGetU64ByGuid,
    .GetPointerByGuid = PeiPcdGetPointerByGuid,
    .GetBooleanByGuid = PeiPcdGetBooleanByGuid,
    .GetValueSizeByGuid = PeiPcdGetSizeByGuid,
    .SetU8 = PeiPcdSetU8,
    .SetU16 = PeiPcdSetU16,
    .SetU32 = PeiPcdSetU32,
    .SetU64 = PeiPcdSetU64,
    .SetPointer = PeiPcdSetPointer,
    .SetBoolean = PeiPcdSetBoolean,
    .SetU8ByGuid = PeiPcdSetU8ByGuid,
    .SetU16ByGuid = PeiPcdSetU16ByGuid,
    .SetU32ByGuid = PeiPcdSetU32ByGuid,
    .SetU64ByGuid = PeiPcdSetU64ByGuid,
    .SetPointerByGuid = PeiPcdSetPointerByGuid,
    .SetBooleanByGuid = PeiPcdSetBooleanByGuid,
    .RegisterSetCallback = PeiPcdRegisterSetCallback,
    .UnregisterSetCallback = PeiPcdUnregisterSetCallback,
    .NextToken = PeiPcdNextToken,
    .NextTokenSpace = PeiPcdNextTokenSpace,
}};

constexpr EFI_PEI_PCD_PPI PI_PPI{
    .SetSku = PeiPcdSelectSku,
    .Get8 = PeiPcdGetU8ByGuid,
    .Get16 = PeiPcdGetU16ByGuid,
    .Get32 = PeiPcdGetU32ByGuid,
    .Get64 = PeiPcdGetU64ByGuid,
    .GetPtr = PeiPcdGetPointerByGuid,
    .GetBool = PeiPcdGetBooleanByGuid,
    .GetSize = PeiPcdGetSizeByGuid,
    .Set8 = PeiPcdSetU8ByGuid,
    .Set16 = PeiPcdSetU16ByGuid,
    .Set32 = PeiPcdSetU32ByGuid,
    .Set64 = PeiPcdSetU64ByGuid,
    .SetPtr = PeiPcdSetPointerByGuid,
    .SetBool = PeiPcdSetBooleanByGuid,
    .CallbackOnSet = PeiPcdRegisterSetCallback,
    .CancelCallback = PeiPcdUnregisterSetCallback,
    .GetNextToken = PeiPcdNextToken,
    .GetNextTokenSpace = PeiPcdNextTokenSpace,
};

constexpr EFI_PEI_PPI_DESCRIPTOR PPI_LIST[] = {
    {EFI_PEI_PPI_DESCRIPTOR_PPI, &SERVICE_PPI.Guid, &SERVICE_PPI},
    {LAST_PPI, &PI_PPI.Guid, &PI_PPI},
};

}  // namespace

EFI_STATUS PcdModuleEntry(EFI_PEI_FILE_HANDLE /*FileHandle*/, EFI_PEI_SERVICES** /*PeiServices*/) {
  PcdDatabaseBuild();
  const EFI_STATUS Status = ServiceInstallPpi(PPI_LIST);
  ASSERT_EFI_ERROR(Status);
  return Status;
}

}  // namespace Dorvash
