// Boot options for the devices of a legacy BIOS. Without such a BIOS every routine fails and changes nothing.
#pragma once

#include <Library/GenericBdsLib/OptionRecord.h>

EFI_STATUS PruneLegacyBootOptions();
EFI_STATUS RegisterNewLegacyDevices();
EFI_STATUS RefreshLegacyDevOrder();

EFI_STATUS BootLegacyOption(const BDS_OPTION_RECORD& Option);
