// The dynamic platform settings in the pre-memory phase.
#pragma once

#include <Pi/Pcd.h>

inline constexpr EFI_GUID PCD_SERVICE_PPI_GUID = "06E81C58-4AD7-44BC-8390-F10265F72480"_guid;

struct PCD_SERVICE_PPI : PCD_SERVICES {
  static constexpr EFI_GUID Guid = PCD_SERVICE_PPI_GUID;
};
