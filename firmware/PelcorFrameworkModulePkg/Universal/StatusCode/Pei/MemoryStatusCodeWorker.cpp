// The route into a ring of records in a HOB.

#include <Guid/StatusCodeMemoryLog.h>
#include <Library/DebugLib.h>
#include <Library/PeiHobLib.h>

#include "Pei/Semblar.h"

namespace Semblar {

EFI_STATUS MemoryLogCreate() {
  const UINTN RecordArea = PcdStatusMemoryLogSize * 1_KiB;
  auto* PacketHeader = static_cast<STATUS_CODE_MEMORY_LOG*>(
      AddGuidHob(&STATUS_CODE_MEMORY_LOG_GUID, sizeof(STATUS_CODE_MEMORY_LOG) + RecordArea));
  ASSERT(PacketHeader != nullptr);
  *PacketHeader = {.RecordCapacity = static_cast<UINT32>(RecordArea / sizeof(STATUS_CODE_LOG_ENTRY))};
  return EFI_SUCCESS;
}

EFI_STATUS MemoryLogAppend(EFI_STATUS_CODE_TYPE CodeType, EFI_STATUS_CODE_VALUE Value, UINT32 Instance) {
  // Looked for every time, because the HOB list moves to permanent memory.
  EFI_HOB_GUID_TYPE* Hob = FirstGuidHob(STATUS_CODE_MEMORY_LOG_GUID);
  ASSERT(Hob != nullptr, "Hob.Raw != nullptr");

  auto& Log = *reinterpret_cast<STATUS_CODE_MEMORY_LOG*>(GuidHobData(*Hob).data());
  Log.Records()[Log.NextRecord++] = {CodeType, Value, Instance};
  if (Log.NextRecord == Log.RecordCapacity) {
    Log.NextRecord = 0;
    ++Log.WrapCount;
  }
  return EFI_SUCCESS;
}

}  // namespace Semblar
