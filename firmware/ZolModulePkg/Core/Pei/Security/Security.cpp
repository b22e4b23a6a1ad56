// Asks the first security PPI that is installed about every module after it.
#include "Pei/Security/Security.h"

#include <Library/PeiServicesLib.h>

namespace Ostrel {
namespace {

EFI_STATUS SecurityPpiNotify(EFI_PEI_SERVICES** PeiServices, const EFI_PEI_NOTIFY_DESCRIPTOR* /*Descriptor*/,
                             const void* Ppi) {
  FOUNDATION_INSTANCE& Instance = InstanceOf(PeiServices);
  if (Instance.SecurityPpi == nullptr) {
    Instance.SecurityPpi = static_cast<const EFI_PEI_SECURITY2_PPI*>(Ppi);
  }
  return EFI_SUCCESS;
}

constexpr EFI_PEI_NOTIFY_DESCRIPTOR SECURITY_NOTIFY{LAST_DISPATCH_NOTIFY, &EFI_PEI_SECURITY2_PPI::Guid,
                                                    SecurityPpiNotify};

}  // namespace

void SecurityServicesInit(const FOUNDATION_INSTANCE* OldInstance) {
  if (OldInstance == nullptr) {
    ServiceNotifyPpi(&SECURITY_NOTIFY);
  }
}

EFI_STATUS AuthenticatePeim(FOUNDATION_INSTANCE& Instance, EFI_PEI_FV_HANDLE VolumeHandle,
                            EFI_PEI_FILE_HANDLE FileHandle) {
  const EFI_PEI_SECURITY2_PPI* Security = Instance.SecurityPpi;
  if (Security == nullptr) {
    return EFI_NOT_FOUND;
  }
  BOOLEAN DeferExecution = false;
  const EFI_STATUS Status =
      Security->AuthenticationState(&Instance.ServicesPointer, Security, 0, VolumeHandle, FileHandle, &DeferExecution);
  return DeferExecution ? EFI_SECURITY_VIOLATION : Status;
}

EFI_STATUS VerifyVolume(const void* /*VolumeAddress*/) {
  return EFI_SUCCESS;
}

}  // namespace Ostrel
