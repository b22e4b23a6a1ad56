// Keeping the boot options in step with the bootable devices of the machine.
#pragma once

#include <Library/GenericBdsLib/OptionRecord.h>

// Registers the strings that the options are described with.
EFI_STATUS BootLibConstructor(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable);

// Deletes the options that can no longer boot and gives every device one, unless that was already done in the current
// language. Then appends the records of "BootOrder" to the list; out-of-resources when there is no such order.
EFI_STATUS BdsLibEnumerateBootOptions(LIST_NODE& OptionList);
