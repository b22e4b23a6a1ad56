// The banner's texts, from the SMBIOS records.

#include "Halvane/Pages/Banner.h"

#include <Library/ProtocolLib.h>
#include <Protocol/Smbios.h>

#include "Halvane/String.h"

namespace Halvane {
namespace {

constexpr UINT32 ALL_BANNER_TYPES = 1U << SMBIOS_BIOS_INFORMATION::Type | 1U << SMBIOS_SYSTEM_INFORMATION::Type |
                                    1U << SMBIOS_PROCESSOR_INFORMATION::Type |
                                    1U << SMBIOS_MEMORY_ARRAY_MAPPED_ADDRESS::Type;

PoolString SmbiosStringByNumber(const EFI_SMBIOS_TABLE_HEADER* Record, UINT8 Number) {
  if (Number == 0) {
    return StrDuplicate(u"");
  }
  const CHAR8* String = reinterpret_cast<const CHAR8*>(Record) + Record->Length;
  while (--Number != 0 && *String != '\0') {
    String += AsciiStrSize(String);
  }
  return *String != '\0' ? PoolFormat(u"%a", String) : LookupBdsString(STR_MISSING_STRING);
}

PoolString FormatProcessorSpeed(UINT16 Megahertz) {
  return PoolFormat(u"%d.%02d GHz", Megahertz / 1000, Megahertz % 1000 / 10);
}

PoolString FormatMemorySize(UINT32 Megabytes) {
  return PoolFormat(u"%d MB RAM", Megabytes);
}

// False for a record that the banner has no use for.
bool ShowRecord(const SetupPage& Page, const EFI_SMBIOS_TABLE_HEADER* Record) {
  if (const auto* Firmware = SmbiosRecordAs<SMBIOS_BIOS_INFORMATION>(Record)) {
    Page.SetString(STR_BANNER_FIRMWARE_VERSION, SmbiosStringByNumber(Record, Firmware->BiosVersion).get());
  } else if (const auto* System = SmbiosRecordAs<SMBIOS_SYSTEM_INFORMATION>(Record)) {
    Page.SetString(STR_BANNER_PRODUCT_NAME, SmbiosStringByNumber(Record, System->ProductName).get());
  } else if (const auto* Processor = SmbiosRecordAs<SMBIOS_PROCESSOR_INFORMATION>(Record)) {
    Page.SetString(STR_BANNER_PROCESSOR_VERSION, SmbiosStringByNumber(Record, Processor->ProcessorVersion).get());
    Page.SetString(STR_BANNER_PROCESSOR_SPEED, FormatProcessorSpeed(Processor->CurrentSpeed).get());
  } else if (const auto* Memory = SmbiosRecordAs<SMBIOS_MEMORY_ARRAY_MAPPED_ADDRESS>(Record)) {
    const UINT32 Kilobytes = Memory->EndingAddress - Memory->StartingAddress + 1;
    Page.SetString(STR_BANNER_MEMORY_SIZE, FormatMemorySize(Kilobytes / 1024).get());
  } else {
    return false;
  }
  return true;
}

}  // namespace

void FillFrontPageBanner(const SetupPage& FrontPage) {
  const auto* Smbios = LocateProtocol<EFI_SMBIOS_PROTOCOL>();
  if (Smbios == nullptr) {
    return;
  }
  EFI_SMBIOS_HANDLE Handle = SMBIOS_HANDLE_PI_RESERVED;
  const EFI_SMBIOS_TABLE_HEADER* Record = nullptr;
  UINT32 FoundTypes = 0;
  while (FoundTypes != ALL_BANNER_TYPES && !EFI_ERROR(Smbios->GetNext(Smbios, &Handle, nullptr, &Record, nullptr))) {
    if (ShowRecord(FrontPage, Record)) {
      FoundTypes |= 1U << Record->Type;
    }
  }
}

}  // namespace Halvane
