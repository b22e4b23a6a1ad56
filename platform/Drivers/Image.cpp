// Drivers.efi: the stand-in's services and device drivers in one image, so that the flash holds their libraries once.
#include <Library/DebugLib.h>
#include <Library/DriverEntryPoint.h>
#include <Library/DxeHobLib.h>
#include <Library/ServiceTables.h>

#include "Console/Console.h"
#include "Hii/Hii.h"
#include "MemoryTest/MemoryTest.h"
#include "Pci/Pci.h"
#include "Services/Services.h"
#include "Storage/Storage.h"

namespace {

// Each may rely on those before it.
constexpr EFI_STATUS (*INSTALLERS[])() = {
    Services::InstallStatusCode,
    Services::InstallCollation,
    Services::InstallSmbios,
    Services::InstallDevicePathToText,
    Hii::Install,
    MemoryTest::Install,
    Pci::Install,
    Console::Install,
    Storage::Install,
};

// An error must not leave here: the core would unload the image under the protocols that are already installed.
EFI_STATUS InstallAll(EFI_HANDLE /*ImageHandle*/, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  for (const auto Install : INSTALLERS) {
    ASSERT_EFI_ERROR(Install());
  }
  return EFI_SUCCESS;
}

constexpr EFI_IMAGE_ENTRY_POINT CONSTRUCTORS[] = {DebugPortLibInit, BootServicesTableInit, RuntimeServicesTableInit,
                                                  DxeServicesTableInit, HobListInit};

constexpr DRIVER_IMAGE IMAGE{.Constructors = CONSTRUCTORS, .Entry = InstallAll};

}  // namespace

extern "C" EFI_STATUS DriversEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  return DriverImageEntry(IMAGE, ImageHandle, SystemTable);
}
