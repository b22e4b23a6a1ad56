// The system table, the service tables and the configuration tables.
#pragma once

#include <Base.h>

namespace Core {

// Sets gBS. The services need no memory of their own, and the libraries under the core call back through it.
void PublishBootServices();

// Sets gST, gRT and gDS. The runtime services are left for the runtime driver to fill in.
EFI_STATUS PublishSystemTable();

}  // namespace Core
