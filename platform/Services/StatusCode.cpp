// The status-code protocol. Reports go to the debug port at the verbose level.
#include <Library/DebugLib.h>
#include <Library/ProtocolLib.h>
#include <Protocol/StatusCode.h>

#include "Services/Services.h"

namespace Services {
namespace {

EFI_STATUS Report(EFI_STATUS_CODE_TYPE Type, EFI_STATUS_CODE_VALUE Value, UINT32 /*Instance*/,
                  const EFI_GUID* /*CallerId*/, const EFI_STATUS_CODE_DATA* /*Data*/) {
  DEBUG(ERRLVL_VERBOSE, "Status code %08x of type %x\n", Value, Type);
  return EFI_SUCCESS;
}

constexpr EFI_STATUS_CODE_PROTOCOL STATUS_CODE_PROTOCOL{Report};

}  // namespace

EFI_STATUS InstallStatusCode() {
  return InstallOnNewHandle(&STATUS_CODE_PROTOCOL);
}

}  // namespace Services
