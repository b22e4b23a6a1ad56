// Showing, editing and storing the order of the legacy devices of one type.

#include "Halvane/BootMaint/LegacyOrder.h"

#include <Library/GenericBdsLib/Legacy.h>

#include "Halvane/BootMaint/Library.h"
#include "Halvane/BootMaint/Page.h"
#include "Halvane/Pages/LegacyGroups.h"

namespace Halvane {
namespace {

// A place in a page's order that holds no device.
constexpr UINT8 NO_DEVICE = 0xFF;

struct LEGACY_PAGE {
  UINT16 BbsType;
  EFI_STRING_ID Title;
  const CHAR16* PromptFormat;  // Both take the number of the place.
  const CHAR16* HelpFormat;
  BMM_MENU<BMM_LEGACY_DEV_CTX> BMM_STATE_RECORD::*Menu;
  LegacyOrder BMM_NV_MAP::*Order;
};

// In the order of their forms, and of their fields in the store.
constexpr LEGACY_PAGE LEGACY_PAGES[] = {
    {BBS_TYPE_FLOPPY, STR_LEGACY_FLOPPY_ORDER, u"Floppy Drive #%02x", u"Select Floppy Drive #%02x",
     &BMM_STATE_RECORD::LegacyFloppyMenu, &BMM_NV_MAP::LegacyFloppyOrder},
    {BBS_TYPE_HARDDRIVE, STR_LEGACY_DISK_ORDER, u"HardDisk Drive #%02x", u"Select HardDisk Drive #%02x",
     &BMM_STATE_RECORD::LegacyDiskMenu, &BMM_NV_MAP::LegacyDiskOrder},
    {BBS_TYPE_CDROM, STR_LEGACY_CD_ORDER, u"ATAPI CDROM Drive #%02x", u"Select ATAPI CDROM Drive #%02x",
     &BMM_STATE_RECORD::LegacyCdMenu, &BMM_NV_MAP::LegacyCdOrder},
    {BBS_TYPE_EMBEDDED_NETWORK, STR_LEGACY_NET_ORDER, u"NET Drive #%02x", u"NET Drive #%02x",
     &BMM_STATE_RECORD::LegacyNetMenu, &BMM_NV_MAP::LegacyNetOrder},
    {BBS_TYPE_BEV, STR_LEGACY_BEV_ORDER, u"BEV Drive #%02x", u"BEV Drive #%02x", &BMM_STATE_RECORD::LegacyBevMenu,
     &BMM_NV_MAP::LegacyBevOrder},
};
static_assert(std::size(LEGACY_PAGES) == LEGACY_PAGE_LINKS.Count);

const LEGACY_PAGE& LegacyPageOf(EFI_FORM_ID PageId) {
  return LEGACY_PAGES[LEGACY_PAGE_LINKS.PositionOf(PageId)];
}

std::span<UINT8> PlacesIn(BMM_NV_MAP& Map, const BMM_STATE_RECORD& State, const LEGACY_PAGE& Page) {
  return {(Map.*Page.Order).data(), ItemsOnPage(State.*Page.Menu)};
}

constexpr UINT8 DisabledMask(UINT8 Device) {
  return 0x80 >> Device % 8;
}

bool IsDisabled(const BMM_STATE_RECORD& State, UINT8 Device) {
  return (State.BmmSavedNvData.DisabledBits[Device / 8] & DisabledMask(Device)) != 0;
}

void SetDisabled(BMM_STATE_RECORD& State, UINT8 Device, bool Disabled) {
  if (Device != NO_DEVICE && IsDisabled(State, Device) != Disabled) {
    State.BmmSavedNvData.DisabledBits[Device / 8] ^= DisabledMask(Device);
  }
}

// A device from another place moves here, and those between close up. Any other choice pushes out the one that is here.
void PutAtPlace(BMM_STATE_RECORD& State, std::span<UINT8> Order, UINTN Place, UINT8 Chosen) {
  const auto Here = Order.begin() + static_cast<INTN>(Place);
  const auto From = Chosen != NO_DEVICE ? std::ranges::find(Order, Chosen) : Order.end();
  if (From == Order.end()) {
    SetDisabled(State, Chosen, false);
    SetDisabled(State, std::exchange(*Here, Chosen), true);
  } else if (From < Here) {
    std::rotate(From, From + 1, Here + 1);
  } else {
    std::rotate(Here, From, From + 1);
  }
  std::fill(std::remove(Order.begin(), Order.end(), NO_DEVICE), Order.end(), NO_DEVICE);
}

// The devices that the page lists, then those that it has disabled, then the rest of the group as it was.
EFI_STATUS RearrangeGroup(const BMM_STATE_RECORD& State, std::span<const UINT8> Order, LegacyGroupEntries Group) {
  PoolVector<LEGACY_DEV_ORDER_ENTRY> Former;
  if (!Former.AppendAll(Group)) {
    return EFI_OUT_OF_RESOURCES;
  }
  UINTN Placed = 0;
  const auto Place = [&](LEGACY_DEV_ORDER_ENTRY Entry) {
    if (Placed < Group.size() &&
        std::ranges::count(Group.first(Placed), Entry.TableIndex, &LEGACY_DEV_ORDER_ENTRY::TableIndex) == 0) {
      Group[Placed++] = Entry;
    }
  };
  for (const UINT8 Device : std::span{Order.begin(), std::ranges::find(Order, NO_DEVICE)}) {
    Place({Device, 0});
  }
  for (const LEGACY_DEV_ORDER_ENTRY& Entry : Former) {
    if (IsDisabled(State, Entry.TableIndex)) {
      Place({Entry.TableIndex, LEGACY_DEV_ORDER_ENTRY::DISABLED});
    }
  }
  std::ranges::for_each(Former, Place);
  return EFI_SUCCESS;
}

EFI_STATUS SetOptionsActive(const OptionNumbers& Numbers, bool Active) {
  for (const UINT16 Number : Numbers) {
    if (const StoredOption Stored{BootOptionName(Number)}) {
      EFI_LOAD_OPTION Option = *Stored;
      Option.Attributes = Active ? Option.Attributes | LOAD_OPTION_ACTIVE : Option.Attributes & ~LOAD_OPTION_ACTIVE;
      RETURN_IF_ERROR(WriteLoadOption(BootOptionName(Number), Option));
    }
  }
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS LegacyMenusBuild(BMM_STATE_RECORD& State) {
  BbsEntries Table;
  RETURN_IF_ERROR(ReadBbsTable(Table));
  for (UINTN Index = 0; Index < Table.size(); ++Index) {
    const BBS_DEVICE_ENTRY& Entry = Table[Index];
    const LEGACY_PAGE* Page = std::ranges::find(LEGACY_PAGES, UINT16{Entry.BbsDeviceType}, &LEGACY_PAGE::BbsType);
    if (IsBootableBbsEntry(Entry) && Page != std::end(LEGACY_PAGES)) {
      CHAR16 Name[LEGACY_NAME_CAPACITY];
      BuildLegacyDeviceName(Entry, Index, sizeof(Name), Name);
      RETURN_IF_ERROR(
          MenuItemCreate(State.*Page->Menu, {StrClone(Name)}, BMM_LEGACY_DEV_CTX{static_cast<UINT8>(Index)}));
    }
  }
  return EFI_SUCCESS;
}

void LegacyLinksAdd(const BMM_STATE_RECORD& State) {
  const FormSection Links{BMM_LABEL_LEGACY_LINKS};
  for (UINTN Position = 0; Position < LEGACY_PAGE_LINKS.Count; ++Position) {
    const EFI_FORM_ID Target = LEGACY_PAGE_LINKS.At(Position);
    const EFI_STRING_ID Title = LEGACY_PAGES[Position].Title;
    HiiOpCodeGoto(Links, Target, Title, Title, EFI_IFR_FLAG_CALLBACK, Target);
  }
  State.Bmm.Update(BMM_FORM_BOOT_OPTIONS, Links);
}

void LegacyOrderPageBuild(BMM_STATE_RECORD& State, EFI_FORM_ID PageId) {
  const LEGACY_PAGE& Kind = LegacyPageOf(PageId);
  auto& Menu = State.*Kind.Menu;
  BmmMenuStringsRegister(State.Bmm.PackageHandle, Menu);
  Choices Devices{EFI_IFR_TYPE_NUM_SIZE_8};
  for (const auto& Item : Menu) {
    Devices.Add(Item.Label.DisplayStringId, Item.Context.TableIndex);
  }
  Devices.Add(STR_DISABLED, NO_DEVICE);

  const PoolBuffer Value = BdsLibReadVariable(LEGACY_DEV_ORDER_VARIABLE, LEGACY_ORDER_VENDOR_GUID);
  const LegacyGroupEntries Group = FindLegacyGroup(Value.View(), Kind.BbsType).value_or(LegacyGroupEntries{});
  LegacyOrder& Order = State.BmmFakeNvData.*Kind.Order;
  Order.fill(NO_DEVICE);
  State.BmmSavedNvData.DisabledBits = {};

  BmmPage Page{State};
  for (UINTN Place = 0; Place < std::min(ItemsOnPage(Menu), Group.size()); ++Place) {
    const LEGACY_DEV_ORDER_ENTRY& Entry = Group[Place];
    Order[Place] = Entry.IsDisabled() ? NO_DEVICE : Entry.TableIndex;
    SetDisabled(State, Entry.TableIndex, Entry.IsDisabled());
    Page.OneOf(&Order[Place], FormattedString(State, Kind.PromptFormat, Place),
               FormattedString(State, Kind.HelpFormat, Place), Devices, EFI_IFR_FLAG_CALLBACK);
  }
  State.BmmSavedNvData.*Kind.Order = Order;
  Page.Publish();
}

void LegacyOrderEdit(BMM_STATE_RECORD& State, EFI_QUESTION_ID QuestionId, EFI_IFR_TYPE_VALUE& Value) {
  const LEGACY_PAGE& Kind = LEGACY_PAGES[LEGACY_POSITION_QUESTIONS.PositionOf(QuestionId) / BMM_PAGE_ITEMS];
  const std::span<UINT8> Order = PlacesIn(State.BmmSavedNvData, State, Kind);
  const std::span<UINT8> Shown = PlacesIn(State.BmmFakeNvData, State, Kind);
  const UINTN Place = std::ranges::mismatch(Order, Shown).in1 - Order.begin();
  if (Place < Order.size()) {
    PutAtPlace(State, Order, Place, Shown[Place]);
    std::ranges::copy(Order, Shown.begin());
    Value.u8 = Order[Place];
  }
}

EFI_STATUS BmmApplyLegacyDeviceOrder(BMM_STATE_RECORD& State, EFI_FORM_ID PageId) {
  const LEGACY_PAGE& Kind = LegacyPageOf(PageId);
  const PoolBuffer Value = BdsLibReadVariable(LEGACY_DEV_ORDER_VARIABLE, LEGACY_ORDER_VENDOR_GUID);
  const std::optional Group = FindLegacyGroup(Value.View(), Kind.BbsType);
  if (!Group) {
    return EFI_NOT_FOUND;
  }
  RETURN_IF_ERROR(RearrangeGroup(State, PlacesIn(State.BmmFakeNvData, State, Kind), *Group));
  RETURN_IF_ERROR(VariableWrite(LEGACY_DEV_ORDER_VARIABLE, LEGACY_ORDER_VENDOR_GUID, VARIABLE_NV_BS_RT, Value.View()));

  LEGACY_GROUP_OPTIONS Options;
  RETURN_IF_ERROR(LegacyGroupOrderApply(*Group, Options));
  RETURN_IF_ERROR(SetOptionsActive(Options.Disabled, false));
  return SetOptionsActive(Options.Enabled, true);
}

}  // namespace Halvane
