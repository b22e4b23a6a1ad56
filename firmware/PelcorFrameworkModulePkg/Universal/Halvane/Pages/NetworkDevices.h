// Which network devices a driver's form set belongs to, by their MAC addresses.
#pragma once

#include <Library/MemoryAllocationLib.h>
#include <Protocol/DevicePath.h>
#include <Uefi/Hii.h>

namespace Halvane {

// "MAC:52:54:00:12:34:56", followed for a VLAN by a backslash and its id. Unused characters are zero.
using MAC_TEXT = std::array<CHAR16, 3 * sizeof(MAC_ADDR_DEVICE_PATH::MacAddress) + std::size(u"MAC\\0000")>;
using NETWORK_DEVICE_LIST = PoolVector<MAC_TEXT>;

// The address in the path of the package list's driver handle or, when that is a PCI device, those of its children.
// None for any other driver.
NETWORK_DEVICE_LIST NetworkEntriesForHandle(EFI_HII_HANDLE Handle);

}  // namespace Halvane
