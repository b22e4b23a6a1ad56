// Reading QEMU's firmware configuration device.
#include "Host/Machine.h"
#include "Support/Assertions.h"
#include "Support/FwCfgDevice.h"

namespace {

TEST(FwCfg, FindsTheFirstFileOfAName) {
  FwCfgDevice Device;
  const std::string FullName(sizeof(FW_CFG_FILE::Name), 'x');
  const UINT16 FullItem = Device.AddFile(FullName, {});
  Device.AddFile("bootorder2", {});
  Device.AddFile("bootorder", BytesOf(UINT64{0x1122'3344'5566'7788}));
  Device.AddFile("bootorder", {});
  FwCfgLibInit(nullptr, nullptr);
  EXPECT_EQ(Host::gMachine.DebugLog,
            "Select Item: 0x0\r\nFW CFG Signature: 0x554D4551\r\nSelect Item: 0x1\r\nFW CFG Revision: 0x1\r\n"
            "QemuFwCfg interface is supported.\r\n");

  UINT32 Item = 0;
  UINTN Size = 0;
  ASSERT_SUCCESS(FwCfgLookupFile("bootorder", &Item, &Size));
  EXPECT_EQ(Size, 8U);
  FwCfgSelect(Item);
  EXPECT_EQ(FwCfgRead16(), 0x7788);
  EXPECT_EQ(FwCfgRead32(), 0x3344'5566U);

  EXPECT_SUCCESS(FwCfgLookupFile(FullName.c_str(), &Item, &Size));
  EXPECT_EQ(Item, FullItem);
  EXPECT_EQ(FwCfgLookupFile("boot", &Item, &Size), EFI_NOT_FOUND);
}

TEST(FwCfg, AnInterfaceOfRevisionZeroIsAbsentAndReadsAsZeros) {
  FwCfgDevice Device;
  Device.SetItem(FW_CFG_REVISION, {});
  FwCfgLibInit(nullptr, nullptr);
  EXPECT_FALSE(FwCfgIsPresent());

  FwCfgSelect(FW_CFG_SIGNATURE);
  EXPECT_EQ(FwCfgRead64(), 0U);
  UINT32 Item = 0;
  UINTN Size = 0;
  EXPECT_EQ(FwCfgLookupFile("bootorder", &Item, &Size), EFI_UNSUPPORTED);
}

}  // namespace
