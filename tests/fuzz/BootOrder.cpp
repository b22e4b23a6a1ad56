// QEMU's "bootorder" file is matched with the boot options of a machine that has a disk of every kind.
#include "Fuzz.h"
#include "PlatformBdsLib/QemuBootOrder.h"
#include "Support/BootTest.h"
#include "Support/FwCfgDevice.h"

namespace {

// Prepare stores four boot options and loads them into mOptions, and Run offers its input as the
// "bootorder" file and checks the order that is stored afterwards.
std::optional<FwCfgDevice> mFwCfg;
LIST_NODE mOptions = EmptyList(mOptions);

}  // namespace

void Fuzz::Prepare() {
  Start<BootTest>();
  mFwCfg.emplace();
  FwCfgLibInit(gImageHandle, gST);

  StoreBootOption(0, u"IDE", PciPath(1, 1) / ATAPI_DEVICE_PATH{.PrimarySecondary = 1});
  StoreBootOption(1, u"Floppy", PciPath(1) / AcpiNode(PNP_FLOPPY));
  StoreBootOption(2, u"Virtio", PciPath(4) / HARDDRIVE_DEVICE_PATH{});
  StoreBootOption(3, u"SCSI", PciPath(5) / SCSI_DEVICE_PATH{.Pun = 2, .Lun = 3});
  StoreOrder({0, 1, 2, 3});
  EXPECT_SUCCESS(BdsLibLoadOptionsFromOrder(mOptions, BOOT_ORDER_VARIABLE));
}

std::vector<Fuzz::Blob> Fuzz::Seeds() {
  // The first two seeds name stored options: drive@1 under ide@1,1 is option 0, and disk@2,3 under
  // scsi@5 is option 3 with its Pun 2 and Lun 3. The last names a USB disk, for which no option is
  // stored.
  return {TextBytes("/pci@i0cf8/ide@1,1/drive@1/disk@0\n/pci@i0cf8/isa@1/fdc@03f0/floppy@0"),
          TextBytes("/pci@i0cf8/scsi@4/disk@0,0\n/pci@i0cf8/scsi@5/channel@0/disk@2,3\n"),
          TextBytes("/rom@genroms/linuxboot.bin\nHALT"), TextBytes("/pci@i0cf8/usb@1,2/hub@1/storage@2/disk@0:a,b")};
}

void Fuzz::Run(Bytes Input) {
  mFwCfg->AddFile("bootorder", Input);
  if (EFI_ERROR(SetBootOrderFromQemu(mOptions))) {
    EXPECT_THAT(StoredOrder(), testing::ElementsAre(0, 1, 2, 3));
  } else {
    // An accepted file may reorder or drop options, but must leave at least one and bring in no
    // number above 3.
    EXPECT_THAT(StoredOrder(), testing::AllOf(testing::Not(testing::IsEmpty()), testing::Each(testing::Le(3))));
  }
}
