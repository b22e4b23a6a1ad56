// A visit to the boot maintenance manager.

#include "Halvane/BootMaint/BootMaint.h"

namespace Halvane {

EFI_STATUS BmmEnter() {
  return EFI_UNSUPPORTED;
}

}  // namespace Halvane
