// The PCI bus: placing BARs, configuration access and DMA.
#include <Library/PciLib.h>
#include <Protocol/PciIo.h>

#include "Support/Chipset.h"

namespace {

// Drives the PCI bus through the protocol it installs for each function, and checks the outcome in
// the registers of a simulated chipset. A test adds its functions first; Open then connects one by
// its device path, and that connect is what makes the bus assign addresses. Bar and Config read
// the registers back directly, so a check does not depend on what the protocol reports. The later
// tests use the same protocol for configuration access and DMA.
class PciBus : public ChipsetTest {
 protected:
  static EFI_PCI_IO_PROTOCOL* Open(UINT8 Device, UINT8 Function) {
    return ProtocolOn<EFI_PCI_IO_PROTOCOL>(Connect(FixedDevicePath{PCI_ROOT_NODE, PciNode(Device, Function)}.Get()));
  }

  UINT32 Bar(UINT8 Device, UINT8 Function, UINTN Index) {
    return Config.Read(PciAddress(0, Device, Function, PCI_BAR_OFFSET + 4 * Index), 4);
  }
};

TEST_F(PciBus, OneConnectPlacesEveryBarAlignedInsideTheWindows) {
  AddFunction(1, 1, PCI_CLASS_IDE, {0, 0, 0, 0, 0xFFFF'FFF1});
  AddFunction(2, 0, PCI_CLASS_VGA, {0xFF00'0008, 0, 0xFFFF'F000});
  AddFunction(31, 0, PCI_CLASS_USB, {0x0000'FFC1, 0xFFFF'C00C, 0xFFFF'FFFF});

  // Connecting one function must be enough to give all of them addresses and protocols.
  ASSERT_NE(Open(2, 0), nullptr);

  EXPECT_EQ(HandlesWith<EFI_PCI_IO_PROTOCOL>().size(), 4U);
  // The largest BAR goes first, which keeps each one aligned without gaps: 16 MiB, 16 KiB, then 4
  // KiB of memory, and 64 then 16 bytes of I/O. The zero is the upper half of the 64-bit BAR.
  EXPECT_THAT((std::array{Bar(2, 0, 0), Bar(31, 0, 1), Bar(31, 0, 2), Bar(2, 0, 2), Bar(31, 0, 0), Bar(1, 1, 4)}),
              testing::ElementsAre(0x8000'0000, 0x8100'0000, 0, 0x8100'4000, 0xC000, 0xC040));
}

TEST_F(PciBus, ABarWithoutRoomKeepsItsDecodingOffThoughEnablingSucceeds) {
  // A 64-bit BAR of 8 GiB, and below it a 32-bit one of 2 GiB.
  AddFunction(3, 0, PCI_CLASS_USB, {0x0000'000C, 0xFFFF'FFFE});
  AddFunction(4, 0, PCI_CLASS_USB, {0x8000'0000});
  for (const UINT8 Device : {3, 4}) {
    EFI_PCI_IO_PROTOCOL* PciIo = Open(Device, 0);
    EXPECT_SUCCESS(PciIo->Attributes(PciIo, EfiPciIoAttributeOperationEnable, EFI_PCI_DEVICE_ENABLE, nullptr));
    // Memory decoding stays off, as the BAR has no address to answer at.
    EXPECT_EQ(Config.Read(PciAddress(0, Device, 0, PCI_COMMAND_OFFSET), 2), PCI_COMMAND_IO | PCI_COMMAND_BUS_MASTER);
  }
}

TEST_F(PciBus, AccessesStayInsideTheConfigurationSpace) {
  EFI_PCI_IO_PROTOCOL* PciIo = Open(1, 0);
  std::array<UINT16, 2> Words{0x1122, 0x3344};
  EXPECT_SUCCESS(PciIo->Pci.Write(PciIo, EfiPciIoWidthUint16, 252, 2, Words.data()));
  EXPECT_SUCCESS(PciIo->Pci.Read(PciIo, EfiPciIoWidthUint8, 253, 3, Words.data()));
  // Bytes 252 to 255 hold 22 11 44 33. Reading three from 253 gives 11 44 33, and the fourth byte
  // in Words keeps its old 33.
  EXPECT_THAT(Words, testing::ElementsAre(0x4411, 0x3333));
  // Four bytes from 254 would end at 258, past the 256 bytes of the space.
  EXPECT_EQ(PciIo->Pci.Read(PciIo, EfiPciIoWidthUint16, 254, 2, Words.data()), EFI_UNSUPPORTED);
}

TEST_F(PciBus, DmaOutOfReachGoesThroughLowMemory) {
  EFI_PCI_IO_PROTOCOL* PciIo = Open(1, 0);
  char Data[] = "host";
  // A buffer already below 4 GiB could be mapped directly, and the copying would go untested.
  ASSERT_GE(AddressOf(Data), 4_GiB);
  for (const auto Operation : {EfiPciIoOperationBusMasterRead, EfiPciIoOperationBusMasterWrite}) {
    UINTN Size = sizeof(Data);
    EFI_PHYSICAL_ADDRESS Address = 0;
    void* Mapping = nullptr;
    ASSERT_SUCCESS(PciIo->Map(PciIo, Operation, Data, &Size, &Address, &Mapping));
    EXPECT_LT(Address, 4_GiB);
    if (Operation == EfiPciIoOperationBusMasterRead) {
      EXPECT_STREQ(PointerTo<char>(Address), "host");
    }
    // Both directions overwrite the mapped memory, but only a bus master write may carry that back
    // into Data on Unmap.
    CopyMem(PointerTo(Address), "disk", Size);
    EXPECT_SUCCESS(PciIo->Unmap(PciIo, Mapping));
    EXPECT_STREQ(Data, Operation == EfiPciIoOperationBusMasterRead ? "host" : "disk");
  }
}

}  // namespace
