// Publishes the HII protocols.
#include "Hii/Hii.h"

#include <Library/ProtocolLib.h>

#include "Hii/Protocols.h"

namespace Hii {

EFI_STATUS Install() {
  return InstallOnNewHandle(&gDatabase, &gStrings, &gRouting);
}

}  // namespace Hii
