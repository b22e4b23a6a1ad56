// The boot order that the user gave QEMU with `bootindex=`.
#pragma once

#include <Library/ListLib.h>

// Makes "BootOrder" list the first active option of each device that the host names, in the host's order, and no other.
// It stays as it is when the host's text is malformed (invalid parameter) or names no option's device (not found).
EFI_STATUS SetBootOrderFromQemu(const LIST_NODE& BootOptionList);
