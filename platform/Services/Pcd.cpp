// The PCD protocol over this platform's five tokens, all of them plain numbers outside any token space.
#include <Library/ByteReader.h>
#include <Library/HobLib.h>
#include <Library/ProtocolLib.h>
#include <Protocol/Pcd.h>

#include "Services/Services.h"

namespace Services {
namespace {

struct TOKEN {
  UINTN Number;
  UINTN Size;
  UINT64 Value = 0;
};

TOKEN mTokens[] = {
    {PcdReservedVariableStore, sizeof(UINT64)}, {PcdPlatformToken2, sizeof(UINT16)},
    {PcdBootTimeout, sizeof(UINT16)},           {PcdMemoryTestPending, sizeof(BOOLEAN)},
    {PcdVariableSaveEvent, sizeof(UINT64)},
};

TOKEN* FindToken(UINTN Number) {
  TOKEN* Token = std::ranges::find(mTokens, Number, &TOKEN::Number);
  return Token != std::end(mTokens) ? Token : nullptr;
}

UINTN GetSize(UINTN Number) {
  const TOKEN* Token = FindToken(Number);
  return Token != nullptr ? Token->Size : 0;
}

// A token that does not exist, or has another size, reads as zero and cannot be written.
template <typename T>
T Get(UINTN Number) {
  return GetSize(Number) == sizeof(T) ? static_cast<T>(FindToken(Number)->Value) : 0;
}

template <typename T>
EFI_STATUS Set(UINTN Number, T Value) {
  if (GetSize(Number) != sizeof(T)) {
    return EFI_INVALID_PARAMETER;
  }
  FindToken(Number)->Value = Value;
  return EFI_SUCCESS;
}

template <typename T, typename... Arguments>
T Nothing(Arguments... /*Ignored*/) {
  return T();
}

constexpr PCD_SERVICE_PROTOCOL PCD_PROTOCOL{{
    .SelectSku = Nothing,
    .GetU8 = Get,
    .GetU16 = Get,
    .GetU32 = Get,
    .GetU64 = Get,
    .GetPointer = Nothing,
    .GetBoolean = Get,
    .GetValueSize = GetSize,
    .GetU8ByGuid = Nothing,
    .GetU16ByGuid = Nothing,
    .GetU32ByGuid = Nothing,
    .GetU64ByGuid = Nothing,
    .GetPointerByGuid = Nothing,
    .GetBooleanByGuid = Nothing,
    .GetValueSizeByGuid = Nothing,
    .SetU8 = Set,
    .SetU16 = Set,
    .SetU32 = Set,
    .SetU64 = Set,
    .SetPointer = Unsupported,
    .SetBoolean = Set,
    .SetU8ByGuid = Unsupported,
    .SetU16ByGuid = Unsupported,
    .SetU32ByGuid = Unsupported,
    .SetU64ByGuid = Unsupported,
    .SetPointerByGuid = Unsupported,
    .SetBooleanByGuid = Unsupported,
    .RegisterSetCallback = Unsupported,
    .UnregisterSetCallback = Unsupported,
    .NextToken = Unsupported,
    .NextTokenSpace = Unsupported,
}};

}  // namespace

EFI_PHYSICAL_ADDRESS VariableStoreFromHob() {
  EFI_HOB_GUID_TYPE* Database = HobFirstGuid(PCD_TOKEN_DATABASE_GUID);
  return Database != nullptr ? ReadAt<UINT64>(GuidHobData(*Database), PCD_VARIABLE_STORE_OFFSET).value_or(0) : 0;
}

EFI_STATUS InstallPcd(EFI_PHYSICAL_ADDRESS VariableStore) {
  Set(PcdReservedVariableStore, VariableStore);
  return InstallOnNewHandle(&PCD_PROTOCOL);
}

}  // namespace Services
