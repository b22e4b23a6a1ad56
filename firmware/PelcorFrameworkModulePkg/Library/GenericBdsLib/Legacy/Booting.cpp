// Booting a legacy option: the BIOS learns the order of its devices through the priorities in its table.

#include <Library/GenericBdsLib/Legacy.h>
#include <Library/GenericBdsLib/Performance.h>
#include <Library/PerformanceLib.h>
#include <Library/UefiLib.h>

namespace {

bool TakesPriority(const BBS_DEVICE_ENTRY& Entry) {
  return IsBootableBbsEntry(Entry) && Entry.Priority != BBS_PRIORITY_LOWEST;
}

// Hands out the priorities from 0 upwards, a type of devices at a time.
class PriorityAssigner {
 public:
  explicit PriorityAssigner(BbsEntries Table) : Table{Table} {}

  // The device Leader, if any, and then the enabled ones of the type's group. Does nothing for a type that had its
  // turn.
  EFI_STATUS AssignGroupPriorities(UINT16 DeviceType, std::optional<UINT16> Leader = {}) {
    if (std::ranges::count(DoneTypes, DeviceType) != 0) {
      return EFI_SUCCESS;
    }
    const PoolBuffer Order = BdsLibReadVariable(LEGACY_DEV_ORDER_VARIABLE, LEGACY_ORDER_VENDOR_GUID);
    if (!Order || !DoneTypes.Append(DeviceType)) {
      return EFI_OUT_OF_RESOURCES;
    }
    const std::optional Group = FindLegacyGroup(Order.View(), DeviceType);
    if (!Group) {
      return EFI_NOT_FOUND;
    }
    if (Leader) {
      AssignNext(*Leader);
    }
    for (const LEGACY_DEV_ORDER_ENTRY Entry : *Group) {
      if (!Entry.IsDisabled() && Entry.TableIndex != Leader) {
        AssignNext(Entry.TableIndex);
      }
    }
    return EFI_SUCCESS;
  }

  EFI_STATUS AssignByBootOrder() {
    OptionNumbers BootOrder;
    ReadOptionOrder(BOOT_ORDER_VARIABLE, BootOrder);
    for (const UINT16 Number : BootOrder) {
      const StoredOption Option{BootOptionName(Number)};
      if (const LEGACY_BOOT_OPTION_BBS_DATA* Data = LegacyOptionBbsData(Option)) {
        RETURN_IF_ERROR(AssignGroupPriorities(Data->TableEntry.BbsDeviceType));
      }
    }
    return EFI_SUCCESS;
  }

 private:
  void AssignNext(UINTN Index) {
    if (Index < Table.size()) {
      Table[Index].Priority = NextPriority++;
    }
  }

  BbsEntries Table;
  UINT16 NextPriority = 0;
  PoolVector<UINT16> DoneTypes;
};

void DumpBbsTable(BbsEntries Table) {
  DEBUG(ERRLVL_ERROR, "\n");
  DEBUG(ERRLVL_ERROR, " NO  Prio bb/dd/ff cl/sc Type Stat segm:offs\n");
  DEBUG(ERRLVL_ERROR, "=============================================\n");
  for (UINTN Index = 0; Index < Table.size(); ++Index) {
    if (const BBS_DEVICE_ENTRY& Entry = Table[Index]; TakesPriority(Entry)) {
      DEBUG(ERRLVL_ERROR, " %02x: %04x %02x/%02x/%02x %02x/%02x %04x %04x %04x:%04x\n", Index, Entry.Priority,
            Entry.Bus, Entry.Device, Entry.Function, Entry.Class, Entry.SubClass, Entry.BbsDeviceType,
            Entry.StatusFlags, Entry.BootHandlerSegment, Entry.BootHandlerOffset);
    }
  }
  DEBUG(ERRLVL_ERROR, "\n");
}

EFI_STATUS PrioritizeBbsForBoot(const BDS_OPTION_RECORD& Option) {
  BbsEntries Table;
  RETURN_IF_ERROR(ReadBbsTable(Table));
  for (BBS_DEVICE_ENTRY& Entry : Table) {
    if (TakesPriority(Entry)) {
      Entry.Priority = BBS_PRIORITY_UNASSIGNED;
    }
  }

  PriorityAssigner Assigner{Table};
  if (Option.LoadOptionsSize == sizeof(LEGACY_BOOT_OPTION_BBS_DATA)) {
    const auto* Data = reinterpret_cast<const LEGACY_BOOT_OPTION_BBS_DATA*>(Option.LoadOptions.get());
    RETURN_IF_ERROR(Assigner.AssignGroupPriorities(Data->TableEntry.BbsDeviceType, UINT16{Data->TableIndex}));
  }
  const EFI_STATUS Status = Assigner.AssignByBootOrder();
  if (IsDebugCodeEnabled()) {
    DumpBbsTable(Table);
  }
  return Status;
}

}  // namespace

EFI_STATUS BootLegacyOption(const BDS_OPTION_RECORD& Option) {
  auto* Bios = LocateProtocol<LEGACY_BIOS_SERVICES_PROTOCOL>();
  if (Bios == nullptr) {
    return EFI_UNSUPPORTED;
  }
  PrioritizeBbsForBoot(Option);

  OwnedEvent HandOver;
  if (IsPerfMeasureEnabled()) {
    ASSERT_EFI_ERROR(LegacyBootEventCreate(TPL_NOTIFY, WritePerfDataRecord, nullptr, OutPtr{HandOver}));
  }
  DEBUG(ERRLVL_INFO | ERRLVL_LOAD, "Legacy Boot: %S\n", Option.Description.get());
  return Bios->BootLegacyDevice(Bios, Option.DevicePath.get(), Option.LoadOptionsSize, Option.LoadOptions.get());
}
