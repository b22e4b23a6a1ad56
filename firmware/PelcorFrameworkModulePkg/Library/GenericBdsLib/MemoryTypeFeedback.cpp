// Compares the planned pages of each memory type with those in use.

#include "GenericBdsLib/MemoryTypeFeedback.h"

#include <Guid/MemoryTypeInfo.h>
#include <Library/DebugLib.h>
#include <Library/GenericBdsLib/Boot.h>
#include <Library/HobLib.h>
#include <Library/UefiLib.h>

namespace {

constexpr CHAR16 PLAN_VARIABLE[] = u"MemoryTypeInformation";
constexpr UINT32 MIN_PLANNED_PAGES = 4;

const MEMORY_TYPE_INFO_ENTRY* FindType(const MEMORY_TYPE_INFO_ENTRY* Table, UINT32 MemoryType) {
  for (; Table->MemoryType != EfiMaxMemoryType; ++Table) {
    if (Table->MemoryType == MemoryType) {
      return Table;
    }
  }
  return nullptr;
}

// A plan that is exceeded, or less than two thirds used where it may shrink, becomes the use and a quarter more.
UINT32 NextPageCount(UINT32 Planned, UINT32 Used, bool MayShrink) {
  const bool Adapt = Used + Used / 2 < Planned ? MayShrink : Used > Planned;
  const UINT32 Next = Adapt ? Used + Used / 4 : Planned;
  return Next == 0 ? 0 : std::max(Next, MIN_PLANNED_PAGES);
}

// Says whether the plan changed.
bool AdaptPlan(std::span<MEMORY_TYPE_INFO_ENTRY> Plan, const MEMORY_TYPE_INFO_ENTRY* Usage, bool MayShrink) {
  DEBUG(ERRLVL_INFO, "Memory  Previous  Current    Next   \n");
  DEBUG(ERRLVL_INFO, " Type    Pages     Pages     Pages  \n");
  DEBUG(ERRLVL_INFO, "======  ========  ========  ========\n");
  bool Changed = false;
  for (MEMORY_TYPE_INFO_ENTRY& Planned : Plan) {
    if (Planned.MemoryType == EfiMaxMemoryType) {
      break;
    }
    if (const MEMORY_TYPE_INFO_ENTRY* Used = FindType(Usage, Planned.MemoryType)) {
      const UINT32 Next = NextPageCount(Planned.PageCount, Used->PageCount, MayShrink);
      DEBUG(ERRLVL_INFO, "  %02x    %08x  %08x  %08x\n", Planned.MemoryType, Planned.PageCount, Used->PageCount, Next);
      Changed |= std::exchange(Planned.PageCount, Next) != Next;
    }
  }
  return Changed;
}

}  // namespace

void FeedBackMemoryTypeUsage() {
  const EFI_BOOT_MODE BootMode = BootModeFromHob();
  void* Usage = nullptr;
  ConfigTableLookup(&MEMORY_TYPE_INFO_VENDOR_GUID, &Usage);
  EFI_HOB_GUID_TYPE* PlanHob = HobFirstGuid(MEMORY_TYPE_INFO_VENDOR_GUID);
  if (BootMode == BOOT_IN_RECOVERY_MODE || Usage == nullptr || PlanHob == nullptr) {
    return;
  }

  const MutableBytes Plan = GuidHobData(*PlanHob);
  const bool StartAfresh = BootMode == BOOT_WITH_DEFAULT_SETTINGS;
  const bool Changed =
      AdaptPlan({reinterpret_cast<MEMORY_TYPE_INFO_ENTRY*>(Plan.data()), Plan.size() / sizeof(MEMORY_TYPE_INFO_ENTRY)},
                static_cast<const MEMORY_TYPE_INFO_ENTRY*>(Usage), StartAfresh);
  if (Changed || StartAfresh || !BdsLibReadVariable(PLAN_VARIABLE, MEMORY_TYPE_INFO_VENDOR_GUID)) {
    VariableWrite(PLAN_VARIABLE, MEMORY_TYPE_INFO_VENDOR_GUID, VARIABLE_NV_BS_RT, Plan);
  }
  if (Changed && PcdWarmResetOnTypeChange) {
    DEBUG(ERRLVL_INFO, "Memory Type Information settings change. Warm Reset!!!\n");
    gRT->ResetSystem(EfiResetWarm, EFI_SUCCESS, 0, nullptr);
  }
}
