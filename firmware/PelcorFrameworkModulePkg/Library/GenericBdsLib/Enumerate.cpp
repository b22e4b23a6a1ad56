// Gives every bootable device an option, described in the platform's language.

#include <Library/ByteReader.h>
#include <Library/GenericBdsLib/Enumerate.h>
#include <Library/GenericBdsLib/Legacy.h>
#include <Library/HiiLib.h>
#include <Library/HiiStringTable.h>
#include <Library/UefiLib.h>
#include <Protocol/BlockIo.h>
#include <Protocol/BootPlatform.h>
#include <Protocol/FirmwareVolume2.h>
#include <Protocol/LoadFile.h>
#include <Protocol/SimpleFileSystem.h>

#include "GenericBdsLib/BootImage.h"
#include "GenericBdsLib/BootType.h"
#include "GenericBdsLib/Prune.h"

namespace {

constexpr EFI_GUID BOOT_LIB_STRING_PACKAGE_GUID = "3B4D9B23-95AC-44F6-9FCD-0E9594586C72"_guid;

constexpr CHAR16 ENUM_LANG_VARIABLE[] = u"LastEnumLang";
constexpr EFI_GUID ENUM_LANG_VENDOR_GUID = "0E8C545B-A2EE-470D-8E26-BDA1A13C0AA3"_guid;

// Each kind is the id of the string that describes it.
enum DEVICE_KIND : EFI_STRING_ID {
  FLOPPY = HII_LANGUAGE_NAME_ID + 1,
  OPTICAL_DRIVE,
  HARD_DRIVE,
  USB_DEVICE,
  SCSI_DEVICE,
  MISC_DEVICE,
  NETWORK,
  NON_BLOCK_DEVICE,
  DEVICE_KIND_END,
};

constexpr HII_STRING_ROW DESCRIPTIONS[] = {
    {FLOPPY, u"EFI Floppy", u"fr-FR: EFI Floppy"},
    {OPTICAL_DRIVE, u"EFI DVD/CDROM", u"fr-FR: EFI DVD/CDROM"},
    {HARD_DRIVE, u"EFI Hard Drive", u"fr-FR: EFI Hard Drive"},
    {USB_DEVICE, u"EFI USB Device", u"fr-FR: EFI USB Device"},
    {SCSI_DEVICE, u"EFI SCSI Device", u"fr-FR: EFI SCSI Device"},
    {MISC_DEVICE, u"EFI Misc Device", u"fr-FR: EFI Misc Device"},
    {NETWORK, u"EFI Network", u"fr-FR: EFI Network"},
    {NON_BLOCK_DEVICE, u"EFI Non-Block Boot Device", u"fr-FR: EFI Non-Block Boot Device"},
};

EFI_HII_HANDLE gBdsLibStringPackHandle = nullptr;
bool gBootOptionsEnumerated = false;

PoolString BootLibStringGet(EFI_STRING_ID StringId) {
  return HiiStringGet(gBdsLibStringPackHandle, StringId);
}

// Describes the first device of a kind by the kind's name, and each further one by the name and 1, 2, 3 ...
class DeviceNamer {
 public:
  PoolString Next(DEVICE_KIND Kind) {
    PoolString Name = BootLibStringGet(Kind);
    const UINT16 Earlier = Counts[Kind]++;
    return Earlier == 0 || !Name ? std::move(Name) : PoolFormat(u"%s %d", Name.get(), Earlier);
  }

 private:
  std::array<UINT16, DEVICE_KIND_END> Counts{};
};

std::optional<UINT16> FindStoredOption(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, const CHAR16* Description) {
  for (const UINT16 Number : StoredOptionNumbers(ParseBootOptionName)) {
    const StoredOption Option{BootOptionName(Number)};
    if (Option && DevicePathEqual(Option->DevicePath(), DevicePath) &&
        StrCompare(Option->Description, Description) == 0) {
      return Number;
    }
  }
  return std::nullopt;
}

// The host's boot order takes options out of "BootOrder" and leaves their variables. Such an option is listed again,
// or every boot would add one more.
EFI_STATUS RegisterBootOption(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, const CHAR16* Description) {
  if (DevicePath == nullptr || Description == nullptr) {
    return EFI_NOT_FOUND;
  }
  if (!FindListedOption(BOOT_ORDER_VARIABLE, DevicePath)) {
    if (const std::optional Unlisted = FindStoredOption(DevicePath, Description)) {
      return AppendToOptionOrder(BOOT_ORDER_VARIABLE, *Unlisted);
    }
  }
  return BdsLibAddLoadOption(DevicePath, Description, BOOT_ORDER_VARIABLE);
}

EFI_STATUS RegisterBootOptionForHandle(EFI_HANDLE Handle, const CHAR16* Description) {
  return RegisterBootOption(DevicePathOfHandle(Handle), Description);
}

EFI_STATUS RegisterShellBootOption(EFI_HANDLE Volume) {
  return RegisterBootOption(DevicePathForVolumeFile(Volume, SHELL_APP_FILE_GUID).get(), SHELL_DESCRIPTION);
}

// A partition has no kind: its disk's option finds it.
std::optional<DEVICE_KIND> KindOfBlockDevice(EFI_HANDLE Handle, bool Removable) {
  switch (BootTypeOfDevicePath(DevicePathOfHandle(Handle))) {
    case BOOT_TYPE::Floppy: return FLOPPY;
    case BOOT_TYPE::Atapi:
    case BOOT_TYPE::Sata: return Removable ? OPTICAL_DRIVE : HARD_DRIVE;
    case BOOT_TYPE::Usb: return USB_DEVICE;
    case BOOT_TYPE::Scsi: return SCSI_DEVICE;
    case BOOT_TYPE::OtherMessaging: return MISC_DEVICE;
    default: return std::nullopt;
  }
}

void RegisterBlockDevices(DeviceNamer& Namer, bool Removable) {
  for (const auto [Handle, BlockIo] : HandlesWith<EFI_BLOCK_IO_PROTOCOL>()) {
    const std::optional Kind = KindOfBlockDevice(Handle, Removable);
    if (!Kind || (BlockIo->Media->RemovableMedia != 0) != Removable) {
      continue;
    }
    const PoolString Description = Namer.Next(*Kind);
    if (*Kind == OPTICAL_DRIVE || *Kind == HARD_DRIVE) {
      DEBUG(ERRLVL_INFO | ERRLVL_LOAD, "Buffer: %S\n", Description.get());
    }
    RegisterBootOptionForHandle(Handle, Description.get());
  }
}

void RegisterNonBlockFileSystems(DeviceNamer& Namer) {
  for (EFI_HANDLE Handle : HandleList{EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid}) {
    if (ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(Handle) != nullptr) {
      continue;
    }
    if (HasDefaultBootFile(Handle)) {
      RegisterBootOptionForHandle(Handle, Namer.Next(NON_BLOCK_DEVICE).get());
    } else {
      DeleteBootOptionOfHandle(Handle);
    }
  }
}

// New options go to the end of "BootOrder", so this is also the order in which a fresh machine tries its devices.
void EnumerateDevices() {
  PruneLegacyBootOptions();
  RegisterNewLegacyDevices();
  RefreshLegacyDevOrder();
  PruneEfiBootOptions();

  DeviceNamer Namer;
  RegisterBlockDevices(Namer, /*Removable=*/true);
  RegisterBlockDevices(Namer, /*Removable=*/false);
  RegisterNonBlockFileSystems(Namer);
  for (EFI_HANDLE Handle : HandleList{EFI_LOAD_FILE_PROTOCOL::Guid}) {
    RegisterBootOptionForHandle(Handle, Namer.Next(NETWORK).get());
  }
  for (EFI_HANDLE Volume : HandleList{EFI_FIRMWARE_VOLUME2_PROTOCOL::Guid}) {
    if (VolumeHoldsFile(Volume, SHELL_APP_FILE_GUID)) {
      RegisterShellBootOption(Volume);
    }
  }
}

// Compares the platform's language with the one noted, and notes it. A missing or unterminated one counts as changed.
bool TakeLanguageChange() {
  const PoolBuffer Current = BdsLibReadVariable(PLATFORM_LANG_VARIABLE);
  const PoolBuffer Noted = BdsLibReadVariable(ENUM_LANG_VARIABLE, ENUM_LANG_VENDOR_GUID);
  const Bytes Language = ByteReader{Current.View()}.AsciiString();
  if (!Language.empty() && BytesEqual(Language, ByteReader{Noted.View()}.AsciiString())) {
    return false;
  }
  VariableWrite(ENUM_LANG_VARIABLE, ENUM_LANG_VENDOR_GUID, EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS,
                Language);
  return true;
}

}  // namespace

EFI_STATUS BootLibConstructor(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  gBdsLibStringPackHandle =
      HiiPackagesAdd(&BOOT_LIB_STRING_PACKAGE_GUID, ImageHandle, {StringPackagesOf<DESCRIPTIONS>});
  ASSERT(gBdsLibStringPackHandle != nullptr);
  return EFI_SUCCESS;
}

EFI_STATUS BdsLibEnumerateBootOptions(LIST_NODE& OptionList) {
  if (!gBootOptionsEnumerated || TakeLanguageChange()) {
    EnumerateDevices();
    gBootOptionsEnumerated = true;
  }
  return BdsLibLoadOptionsFromOrder(OptionList, BOOT_ORDER_VARIABLE);
}
