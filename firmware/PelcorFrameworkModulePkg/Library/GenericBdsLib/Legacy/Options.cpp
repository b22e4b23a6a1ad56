// Keeps a boot option for each device of the legacy BIOS.

#include <Library/ByteReader.h>
#include <Library/GenericBdsLib/Boot.h>
#include <Library/GenericBdsLib/Legacy.h>

namespace {

// A device of the table, with the name that its option has.
struct LEGACY_DEVICE {
  LEGACY_DEVICE(BbsEntries Table, UINT16 Index) : Entry{Table[Index]}, Index{Index} {
    BuildLegacyDeviceName(Entry, Index, sizeof(Name), Name);
  }

  // Its place in the table is not compared.
  [[nodiscard]] bool IsNamedBy(const StoredOption& Option) const {
    const LEGACY_BOOT_OPTION_BBS_DATA* Data = LegacyOptionBbsData(Option);
    return Data != nullptr && Data->TableEntry.BbsDeviceType == Entry.BbsDeviceType &&
           StrCompare(Option->Description, Name) == 0;
  }

  BBS_DEVICE_ENTRY& Entry;
  UINT16 Index;
  CHAR16 Name[LEGACY_NAME_CAPACITY]{};
};

// Having no order yet is no failure.
EFI_STATUS ReadTableAndOrder(BbsEntries& Table, OptionNumbers& BootOrder) {
  RETURN_IF_ERROR(ReadBbsTable(Table));
  const EFI_STATUS Status = ReadOptionOrder(BOOT_ORDER_VARIABLE, BootOrder);
  return Status == EFI_NOT_FOUND ? EFI_SUCCESS : Status;
}

bool HasLostItsDevice(const StoredOption& Option, BbsEntries Table) {
  const LEGACY_BOOT_OPTION_BBS_DATA* Data = LegacyOptionBbsData(Option);
  if (Data == nullptr) {
    return false;
  }
  const UINT16 Index = Data->TableIndex;
  return Index >= Table.size() || !IsBootableBbsEntry(Table[Index]) || !LEGACY_DEVICE{Table, Index}.IsNamedBy(Option);
}

bool LegacyOptionExists(const OptionNumbers& BootOrder, const LEGACY_DEVICE& Device) {
  return std::ranges::any_of(BootOrder,
                             [&](UINT16 Number) { return Device.IsNamedBy(StoredOption{BootOptionName(Number)}); });
}

DevicePathPtr LegacyDevicePath(const LEGACY_DEVICE& Device) {
  struct {
    BBS_BBS_DEVICE_PATH Fixed;
    CHAR8 Description[LEGACY_NAME_CAPACITY];
  } Node{{.DeviceType = Device.Entry.BbsDeviceType, .StatusFlag = Device.Entry.StatusFlags}, {}};
  StrToAscii(Device.Name, Node.Description);
  DevicePathSetNodeSize(&Node.Fixed.Header, sizeof(Node.Fixed) + AsciiStrSize(Node.Description));
  return DevicePathAppendNode(nullptr, &Node.Fixed.Header);
}

// The caller writes the order.
EFI_STATUS WriteLegacyBootOption(const LEGACY_DEVICE& Device, OptionNumbers& BootOrder) {
  const std::optional Number = FindFreeOptionNumber(BOOT_ORDER_VARIABLE, BootOrder);
  const DevicePathPtr Path = LegacyDevicePath(Device);
  if (!Number || !Path || !BootOrder.Reserve(BootOrder.size() + 1)) {
    return EFI_OUT_OF_RESOURCES;
  }
  const LEGACY_BOOT_OPTION_BBS_DATA Data{Device.Entry, Device.Index};
  const EFI_LOAD_OPTION Option{
      .Description = Device.Name, .FilePathList = DevicePathBytes(Path.get()), .OptionalData = BytesOf(Data)};
  RETURN_IF_ERROR(WriteLoadOption(BootOptionName(*Number), Option));
  return BootOrder.Append(*Number) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS RegisterLegacyDevice(const LEGACY_DEVICE& Device, OptionNumbers& BootOrder) {
  const EFI_STATUS Status = WriteLegacyBootOption(Device, BootOrder);
  Device.Entry.Priority = 0;
  return Status;
}

EFI_STATUS RegisterUnlistedDevices(BbsEntries Table, OptionNumbers& BootOrder) {
  for (UINTN Index = 0; Index < Table.size(); ++Index) {
    if (!IsBootableBbsEntry(Table[Index])) {
      continue;
    }
    if (const LEGACY_DEVICE Device{Table, static_cast<UINT16>(Index)}; !LegacyOptionExists(BootOrder, Device)) {
      RETURN_IF_ERROR(RegisterLegacyDevice(Device, BootOrder));
    }
  }
  return EFI_SUCCESS;
}

}  // namespace

const LEGACY_BOOT_OPTION_BBS_DATA* LegacyOptionBbsData(const StoredOption& Option) {
  if (!Option || !IsLegacyBootPath(Option->DevicePath())) {
    return nullptr;
  }
  ByteReader Reader{Option->OptionalData};
  const auto* Data = Reader.View<LEGACY_BOOT_OPTION_BBS_DATA>();
  return Reader.AtEnd() ? Data : nullptr;
}

EFI_STATUS PruneLegacyBootOptions() {
  BbsEntries Table;
  OptionNumbers BootOrder;
  RETURN_IF_ERROR(ReadTableAndOrder(Table, BootOrder));
  for (UINTN Place = 0; Place < BootOrder.size();) {
    const StoredOption Option{BootOptionName(BootOrder[Place])};
    if (Option.IsUnreadable()) {
      return EFI_OUT_OF_RESOURCES;
    }
    if (Option.IsAbsent() || HasLostItsDevice(Option, Table)) {
      DeleteBootOptionNumber(BootOrder[Place], BootOrder);
    } else {
      ++Place;
    }
  }
  return WriteOptionOrder(BOOT_ORDER_VARIABLE, BootOrder);
}

EFI_STATUS RegisterNewLegacyDevices() {
  BbsEntries Table;
  OptionNumbers BootOrder;
  RETURN_IF_ERROR(ReadTableAndOrder(Table, BootOrder));
  // The options that were written before a failure are listed all the same.
  const EFI_STATUS Status = RegisterUnlistedDevices(Table, BootOrder);
  RETURN_IF_ERROR(WriteOptionOrder(BOOT_ORDER_VARIABLE, BootOrder));
  return Status;
}
