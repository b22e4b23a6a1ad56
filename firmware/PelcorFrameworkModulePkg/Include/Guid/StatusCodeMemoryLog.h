// The HOB in which the pre-memory phase keeps its latest status codes, as a ring.
#pragma once

#include <Pi/StatusCode.h>

inline constexpr EFI_GUID STATUS_CODE_MEMORY_LOG_GUID = "060CC026-4C0D-4DDA-8F41-595FEF00A502"_guid;

struct STATUS_CODE_LOG_ENTRY {
  EFI_STATUS_CODE_TYPE CodeType;
  EFI_STATUS_CODE_VALUE Value;
  UINT32 Instance;
};
static_assert(sizeof(STATUS_CODE_LOG_ENTRY) == 12);

// The records follow. Those that have not been written yet hold whatever the memory held.
struct STATUS_CODE_MEMORY_LOG {
  UINT16 WrapCount;
  UINT16 NextRecord;
  UINT32 RecordCapacity;

  std::span<STATUS_CODE_LOG_ENTRY> Records() {
    return {reinterpret_cast<STATUS_CODE_LOG_ENTRY*>(this + 1), RecordCapacity};
  }
};
static_assert(sizeof(STATUS_CODE_MEMORY_LOG) == 8);
