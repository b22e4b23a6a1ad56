// Finding the instance behind a services pointer.
#include "Pei/Foundation.h"

#include <Library/ListLib.h>
#include <Library/PeiServicesTablePointerLib.h>

namespace Ostrel {

FOUNDATION_INSTANCE& InstanceOf(EFI_PEI_SERVICES** PeiServices) {
  return ContainerOf(PeiServices, &FOUNDATION_INSTANCE::ServicesPointer);
}

FOUNDATION_INSTANCE& CurrentInstance() {
  return InstanceOf(GetServicesPointer());
}

}  // namespace Ostrel
