// The dynamic platform settings in the driver phase.
#pragma once

#include <Pi/Pcd.h>

struct PCD_SERVICE_PROTOCOL : PCD_SERVICES {
  static constexpr EFI_GUID Guid = "11B34006-D85B-4D0A-A290-D5A571310EF7"_guid;
};
