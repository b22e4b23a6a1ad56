// Repairs attributes, and frees a full store. The save event is held off meanwhile, so NvVars is written only once.

#include "PlatformBdsLib/StoreRepair.h"

#include <Library/DebugLib.h>
#include <Library/SerializeVariablesLib.h>
#include <Library/UefiLib.h>

namespace {

// What the consoles and the boot options of a new machine take of the variable store, with some to spare.
constexpr UINT64 ROOM_FOR_A_BOOT = 4_KiB;

// A variable can only be rewritten with the attributes that it has, and the file may have given it any.
void RepairAttributes(const CHAR16* Name) {
  PoolBuffer Value;
  UINT32 Attributes = 0;
  if (!EFI_ERROR(VariableReadAlloc(Name, &EFI_GLOBAL_VARIABLE_GUID, &Value, &Attributes)) &&
      Attributes != VARIABLE_NV_BS_RT) {
    VariableDelete(Name);
    GlobalVariableWrite(Name, VARIABLE_NV_BS_RT, Value.View());
  }
}

bool StoreIsNearlyFull() {
  UINT64 Capacity = 0;
  UINT64 Remaining = 0;
  UINT64 LargestVariable = 0;
  return !EFI_ERROR(gRT->QueryVariableInfo(VARIABLE_NV_BS_RT, &Capacity, &Remaining, &LargestVariable)) &&
         Remaining < ROOM_FOR_A_BOOT;
}

EFI_STATUS DeleteLargestVariable() {
  struct LARGEST {
    PoolString Name;
    EFI_GUID Vendor{};
    UINTN Size = 0;
  } Largest;
  const auto Consider = [](void* Context, const CHAR16* Name, const EFI_GUID* Vendor, UINT32 Attributes, UINTN DataSize,
                           const void* /*Data*/) {
    auto& SoFar = *static_cast<LARGEST*>(Context);
    if (const UINTN Size = StrSize(Name) + DataSize;
        (Attributes & EFI_VARIABLE_NON_VOLATILE) != 0 && Size > SoFar.Size) {
      SoFar = {StrDuplicate(Name), *Vendor, Size};
    }
    return EFI_SUCCESS;
  };
  RETURN_IF_ERROR(ForEachSystemVariable(Consider, &Largest));
  if (!Largest.Name) {
    return EFI_NOT_FOUND;
  }
  DEBUG(ERRLVL_ERROR, "The variable store is too full for a boot. Deleting %s\n", Largest.Name.get());
  return VariableDelete(Largest.Name.get(), Largest.Vendor);
}

}  // namespace

void KeepEssentialVariablesWritable() {
  const TplGuard HoldSaves{TPL_CALLBACK};
  for (const CHAR16* Name : {CON_IN_VARIABLE, CON_OUT_VARIABLE, ERR_OUT_VARIABLE, BOOT_ORDER_VARIABLE}) {
    RepairAttributes(Name);
  }
}

void MakeRoomForABoot() {
  const TplGuard HoldSaves{TPL_CALLBACK};
  while (StoreIsNearlyFull() && !EFI_ERROR(DeleteLargestVariable())) {
  }
}
