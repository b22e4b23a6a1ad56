// Booting by hard-drive and USB short forms.

#include "GenericBdsLib/ShortForm.h"
#include "Support/BootTest.h"

namespace {

using testing::ElementsAre;

HARDDRIVE_DEVICE_PATH GptPartition(UINT32 Id) {
  return {.Signature = {.Data1 = 1, .Data2 = static_cast<UINT16>(Id)},
          .MBRType = MBR_TYPE_GPT,
          .SignatureType = SIGNATURE_TYPE_GUID};
}

TestPath FullPath(UINT32 Id) {
  return PciPath(Id) / GptPartition(Id);
}

TestPath Expand(const TestPath& ShortForm) {
  return TestPath::Of(BdsLibExpandHardDriveShortForm(ShortForm).get());
}

class HardDriveShortForm : public BootTest {
 protected:
  static void StoreCache(Bytes Value) { Store(HDDP_CACHE, Value, VARIABLE_NV_BS_RT, HDDP_VENDOR_GUID); }
  static ByteVector Cache() { return Stored(HDDP_CACHE, HDDP_VENDOR_GUID); }

  static ByteVector CacheOf(const std::vector<UINT32>& Ids) {
    std::vector<TestPath> Paths;
    std::ranges::transform(Ids, std::back_inserter(Paths), FullPath);
    return Instances(Paths).Value();
  }
};

TEST_F(HardDriveShortForm, AScanFindsThePartitionAndTheCacheSparesTheNextOne) {
  int Scans = 0;
  OnConnect(PciPath(30), [&](auto*) {
    if (++Scans == 1) {
      AddDrive(FullPath(1));
      AddFileSystem(FullPath(1), {{u"\\a.efi", Image("named")}, {DEFAULT_LOADER, Image("default")}});
    }
  });
  EXPECT_SUCCESS(BootPath(TestPath{GptPartition(1)} / FileNode(u"\\a.efi")));
  EXPECT_SUCCESS(BootPath(GptPartition(1)));
  EXPECT_THAT(Started, ElementsAre("named", "default"));
  EXPECT_EQ(Scans, 1);

  EXPECT_EQ(BootPath(GptPartition(2)), EFI_NOT_FOUND);
  EXPECT_EQ(Cache(), CacheOf({1}));
  EXPECT_EQ(AttributesOf(HDDP_CACHE, HDDP_VENDOR_GUID), VARIABLE_NV_BS_RT);
}

TEST_F(HardDriveShortForm, TheCacheHoldsTheTwelveLatestPartitions) {
  for (UINT32 Id = 1; Id <= 13; ++Id) {
    AddDrive(FullPath(Id));
    EXPECT_EQ(Expand(GptPartition(Id)), FullPath(Id));
  }
  EXPECT_EQ(Expand(GptPartition(11)), FullPath(11));
  EXPECT_EQ(Cache(), CacheOf({11, 13, 12, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

TEST_F(HardDriveShortForm, ACacheThatIsInvalidOrHoldsNothingElseBecomesThePartitionAlone) {
  AddDrive(FullPath(1));
  for (const ByteVector& Before : {ByteVector{4, 1, 0xFF, 0x7F}, Instances({PciPath(1), FullPath(1)}).Value()}) {
    StoreCache(Before);
    EXPECT_EQ(Expand(GptPartition(1)), FullPath(1));
    EXPECT_EQ(Cache(), CacheOf({1}));
  }
}

TEST_F(HardDriveShortForm, OnlyTheSignatureAndItsTypeCount) {
  const HARDDRIVE_DEVICE_PATH Mbr{.Signature = {7}, .MBRType = MBR_TYPE_PCAT, .SignatureType = SIGNATURE_TYPE_MBR};
  const HARDDRIVE_DEVICE_PATH Unsigned{.MBRType = MBR_TYPE_PCAT};
  AddDrive(PciPath(1) / CutShort(Mbr, 4));
  AddDrive(PciPath(2) / Unsigned);
  AddDrive(PciPath(3) / Mbr);

  HARDDRIVE_DEVICE_PATH Wanted = Mbr;
  Wanted.PartitionNumber = Wanted.Signature.Data2 = 5;
  EXPECT_EQ(Expand(Wanted), PciPath(3) / Mbr);
  Wanted.MBRType = MBR_TYPE_GPT;
  for (const TestPath& Unmatched : {TestPath{Wanted}, TestPath{Unsigned}, CutShort(Mbr, 4)}) {
    EXPECT_EQ(Expand(Unmatched), TestPath{});
  }
}

class UsbShortForm : public BootTest {
 protected:
  static constexpr UINT8 STORAGE = 8;

  static USB_CLASS_DEVICE_PATH Class(UINT8 DeviceClass, UINT16 Vendor = 0xFFFF, UINT8 SubClass = 0xFF) {
    return {.VendorId = Vendor,
            .ProductId = 0xFFFF,
            .DeviceClass = DeviceClass,
            .DeviceSubClass = SubClass,
            .DeviceProtocol = 0xFF};
  }

  void AddStick(UINT8 Host, const std::string& Name, const USB_IDENTITY& Identity) {
    const TestPath Path = PciPath(Host) / USB_DEVICE_PATH{};
    AddUsbDevice(Path, Identity);
    AddFileSystem(Path, {{DEFAULT_LOADER, Image(Name)}, {u"\\a.efi", Image(Name + " file")}});
  }

  std::string Booted(const TestPath& Path) {
    Started = {"nothing"};
    BootPath(Path);
    return Started.back();
  }
};

TEST_F(UsbShortForm, AClassNodeMatchesTheDeviceOrElseItsInterface) {
  AddUsbDevice(PciPath(1) / USB_DEVICE_PATH{}, {.Device = {.DeviceClass = STORAGE}});
  AddStick(2, "vendor",
           {.Device = {.DeviceClass = 0xE0, .IdVendor = 0x1234}, .Interface = {.InterfaceClass = STORAGE}});
  AddStick(3, "storage", {.Interface = {.InterfaceClass = STORAGE, .InterfaceSubClass = 6}});

  const std::pair<TestPath, const char*> CASES[] = {
      {Class(0xFF), "vendor"},
      {Class(STORAGE), "storage"},
      {Class(STORAGE, 0xFFFF, 6), "storage"},
      {Class(STORAGE, 0xFFFF, 5), "nothing"},
      {Class(STORAGE, 0x1234), "nothing"},
      {TestPath{Class(STORAGE)} / FileNode(u"\\a.efi"), "storage file"},
      {TestPath{Class(STORAGE)} / FileNode(u"\\missing.efi"), "storage"},
      {PciPath(3) / Class(0xFF), "storage"},
      {PciPath(4) / Class(0xFF), "nothing"},
      {CutShort(Class(0xFF), 4), "nothing"},
  };
  for (const auto& [Path, Expected] : CASES) {
    EXPECT_EQ(Booted(Path), Expected) << testing::PrintToString(Path);
  }
}

TEST_F(UsbShortForm, AWwidNodeMatchesTheEndOfTheSerialNumber) {
  AddStick(1, "stick", {{.IdVendor = 1, .IdProduct = 2}, {.InterfaceNumber = 3}, u"AB12"});
  const USB_WWID_DEVICE_PATH Node{.InterfaceNumber = 3, .VendorId = 1, .ProductId = 2};
  const ByteVector Serial = TextBytes(u"AB12");

  const std::pair<TestPath, const char*> CASES[] = {
      {WithTail(Node, Serial), "stick"},
      {WithTail(Node, Bytes{Serial}.subspan(4, 4)), "stick"},
      {WithTail(Node, TextBytes(u"AB")), "nothing"},
      {WithTail(Node, TextBytes(u"0AB12")), "nothing"},
      {WithTail(Node, TextBytes(u"")), "nothing"},
      {Node, "nothing"},
      {CutShort(Node, 4), "nothing"},
      {WithTail(USB_WWID_DEVICE_PATH{.InterfaceNumber = 0, .VendorId = 1, .ProductId = 2}, Serial), "nothing"},
      {WithTail(USB_WWID_DEVICE_PATH{.InterfaceNumber = 3, .VendorId = 0xFFFF, .ProductId = 2}, Serial), "nothing"},
  };
  for (const auto& [Path, Expected] : CASES) {
    EXPECT_EQ(Booted(Path), Expected) << testing::PrintToString(Path);
  }
}

TEST_F(UsbShortForm, HostControllersAreConnectedOnlyForAPathThatNamesNone) {
  AddPciFunction(PciPath(1), PCI_CLASS_USB);
  OnConnect(PciPath(1), [&](auto*) { AddStick(1, "stick", {}); });
  EXPECT_EQ(Booted(PciPath(2) / Class(0xFF)), "nothing");
  EXPECT_EQ(LocateProtocol<EFI_USB_IO_PROTOCOL>(), nullptr);
  EXPECT_EQ(Booted(Class(0xFF)), "stick");
}

}  // namespace
