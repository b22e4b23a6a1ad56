// The fixture of the boot flow's tests, and the option variables as an outsider writes and reads them. A program that
// uses it depends on the libraries GenericBdsLib, Core, Runtime, Services and Hii.
#pragma once

#include <Library/GenericBdsLib/OptionRecord.h>

#include "Host/Machine.h"
#include "Support/Assertions.h"
#include "Support/BootDevices.h"
#include "Support/HostPlatform.h"
#include "Support/HostVolume.h"

inline constexpr CHAR16 DEFAULT_LOADER[] = u"\\EFI\\BOOT\\BOOTX64.EFI";

// The platform with its HII database and the boot library's strings, speaking English.
class BootTest : public PlatformTest {
 protected:
  explicit BootTest(const HOST_CORE_OPTIONS& Options = {});

  // An image that notes its name in Started and returns Status.
  ByteVector Image(const std::string& Name, EFI_STATUS Status = EFI_SUCCESS,
                   UINT16 Subsystem = IMAGE_SUBSYSTEM_EFI_APPLICATION);

  std::vector<std::string> Started;
};

void Store(const CHAR16* Name, Bytes Value, UINT32 Attributes = VARIABLE_NV_BS_RT,
           const EFI_GUID& Vendor = EFI_GLOBAL_VARIABLE_GUID);

// Empty, and zero, for a variable that does not exist.
ByteVector Stored(const CHAR16* Name, const EFI_GUID& Vendor = EFI_GLOBAL_VARIABLE_GUID);
UINT32 AttributesOf(const CHAR16* Name, const EFI_GUID& Vendor = EFI_GLOBAL_VARIABLE_GUID);

ByteVector OptionValue(const CHAR16* Description, Bytes PathList, UINT32 Attributes = LOAD_OPTION_ACTIVE,
                       Bytes OptionalData = {});

void StoreBootOption(UINT16 Number, const CHAR16* Description, const TestPath& Path,
                     UINT32 Attributes = LOAD_OPTION_ACTIVE);

void StoreOrder(const std::vector<UINT16>& Order, const CHAR16* Name = BOOT_ORDER_VARIABLE);
std::vector<UINT16> StoredOrder(const CHAR16* Name = BOOT_ORDER_VARIABLE);

// Those of the options in "BootOrder", in ASCII.
std::vector<std::string> BootDescriptions();

// A boot attempt whose exit data nobody wants; the second with a record that no variable stands behind.
EFI_STATUS Boot(BDS_OPTION_RECORD& Option);
EFI_STATUS BootPath(const TestPath& Path);
