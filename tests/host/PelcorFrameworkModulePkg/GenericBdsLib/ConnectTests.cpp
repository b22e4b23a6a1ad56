// Connecting controllers, and the console variables.

#include <Library/GenericBdsLib/Connect.h>
#include <Library/GenericBdsLib/Console.h>
#include <Library/MathLib.h>
#include <Protocol/SimpleTextInput.h>

#include "Support/BootTest.h"

namespace {

using testing::ElementsAre;
using Connecting = BootTest;

const TestPath BUS = PciPath(2);
const TestPath CHILD = BUS / ACPI_ADR_DEVICE_PATH{.ADR = 1};
const TestPath SERIAL = PciPath(1) / AcpiNode(PNP_SERIAL_PORT);
// No test creates a device here, so connecting this path has to fail.
const TestPath GONE = PciPath(9);
// A short-form path: it consists of a USB class node alone, with no controller in front, and
// therefore names no particular host.
const TestPath ANY_USB_KEYBOARD = USB_CLASS_DEVICE_PATH{.DeviceClass = 3};

// BUS does not exist until the root has been connected, so the path can be completed just by going
// on from each device reached. With several instances the status is that of the last: GONE before
// BUS succeeds, BUS before GONE does not.
TEST_F(Connecting, APathIsConnectedStepByStepAndTheLastInstanceDecides) {
  OnConnect(PCI_ROOT_NODE, [](auto*) { DeviceAt(BUS); });
  // A child of BUS that the path does not mention. Connecting everything below BUS would trip this
  // failure.
  OnConnect(BUS / CONTROLLER_DEVICE_PATH{}, [](auto*) { ADD_FAILURE() << "connected off the path"; });
  EXPECT_SUCCESS(BdsLibConnectPath(Instances({GONE, BUS})));
  EXPECT_EQ(BdsLibConnectPath(Instances({BUS, GONE})), EFI_NOT_FOUND);
}

TEST_F(Connecting, AStuckPathGetsTheHelpOfTheDispatcherOnlyWhenAllowed) {
  DeviceAt(BUS);
  // Running the driver creates nothing by itself. CHILD appears when BUS is connected after the
  // driver has run, so the path must be tried again after dispatching.
  const auto BusDriver = [](EFI_HANDLE) {
    OnConnect(BUS, [](auto*) { DeviceAt(CHILD); });
    return EFI_SUCCESS;
  };
  AddVolumeFile(EFI_GUID{1}, EFI_FV_FILETYPE_DRIVER, EFI_SECTION_PE32,
                NativeImage(BusDriver, IMAGE_SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER));
  // This has to come first: once the driver has been dispatched, the path could be connected
  // without any help.
  EXPECT_EQ(ConnectDevicePathWorker(CHILD, /*DispatchAllowed=*/false), EFI_NOT_FOUND);
  EXPECT_SUCCESS(BdsLibConnectPath(CHILD));
}

TEST_F(Connecting, UsbHostsAreChosenByClassAndInterface) {
  std::vector<int> Connected;
  // The bytes of a class code are interface, subclass and base class. Slots 0 and 1 are USB hosts
  // with different interfaces, and slot 2 is an IDE controller that must never be connected.
  const PCI_CLASS_CODE CLASSES[] = {PCI_CLASS_USB, {USB_HOST_EHCI, 0x03, 0x0C}, PCI_CLASS_IDE};
  for (UINT8 Slot = 0; Slot < std::size(CLASSES); ++Slot) {
    AddPciFunction(PciPath(Slot), CLASSES[Slot]);
    // Slot is captured by value since the loop variable is gone by the time the handler runs. The
    // handler also checks that the short-form path is passed on as the remaining path.
    OnConnect(PciPath(Slot), [&, Slot](auto* Remaining) {
      EXPECT_EQ(TestPath::Of(Remaining), ANY_USB_KEYBOARD);
      Connected.push_back(Slot);
    });
  }
  EXPECT_EQ(ConnectUsbHostsForShortForm(0x10, ANY_USB_KEYBOARD), EFI_INVALID_PARAMETER);
  EXPECT_EQ(ConnectUsbHostsForShortForm(USB_HOST_ANY, BUS), EFI_INVALID_PARAMETER);
  EXPECT_SUCCESS(ConnectUsbHostsForShortForm(USB_HOST_EHCI, ANY_USB_KEYBOARD));
  EXPECT_SUCCESS(ConnectUsbHostsForShortForm(USB_HOST_ANY, ANY_USB_KEYBOARD));
  // The two refused calls connected nothing. The call for EHCI reached slot 1, and the call for
  // any host reached slots 0 and 1.
  EXPECT_THAT(Connected, ElementsAre(1, 0, 1));
}

// Offers one device, at SERIAL, whose handle carries both text input and text output.
class Consoles : public BootTest {
 protected:
  Consoles() {
    EFI_HANDLE Handle = DeviceAt(SERIAL);
    InstallProtocols(Handle, &Input, &Output);
  }

  // Starts at -1, so that a later value of 0 shows that mode 0 was really set.
  static inline EFI_SIMPLE_TEXT_OUTPUT_MODE Mode{.Mode = -1};
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL Input{};
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL Output{
      .SetMode =
          [](auto* This, UINTN Number) {
            This->Mode->Mode = static_cast<INT32>(Number);
            return EFI_SUCCESS;
          },
      .Mode = &Mode,
  };
};

TEST_F(Consoles, APathReplacesOthersToTheSameDeviceAndIsNeverDoubled) {
  // CHILD lies below BUS and takes its place, since both lead to the same device. The second
  // SERIAL is neither added again nor moved behind CHILD.
  for (const TestPath& Path : {BUS, SERIAL, CHILD, SERIAL}) {
    EXPECT_SUCCESS(BdsLibEditConsoleVariable(CON_OUT_VARIABLE, Path, nullptr));
  }
  EXPECT_EQ(Stored(CON_OUT_VARIABLE), Instances({SERIAL, CHILD}).Value());
  EXPECT_EQ(AttributesOf(CON_OUT_VARIABLE), VARIABLE_NV_BS_RT);

  // The third argument is the path to remove. Both remaining instances begin with the root node,
  // so removing it empties the variable. Removing from an absent variable succeeds, but giving
  // neither path is refused.
  EXPECT_SUCCESS(BdsLibEditConsoleVariable(CON_OUT_VARIABLE, nullptr, TestPath{PCI_ROOT_NODE}));
  EXPECT_EQ(Stored(CON_OUT_VARIABLE), ByteVector{});
  EXPECT_SUCCESS(BdsLibEditConsoleVariable(CON_OUT_VARIABLE, nullptr, BUS));
  EXPECT_EQ(BdsLibEditConsoleVariable(CON_OUT_VARIABLE, nullptr, nullptr), EFI_UNSUPPORTED);

  EXPECT_SUCCESS(BdsLibEditConsoleVariable(CON_OUT_DEV_VARIABLE, BUS, nullptr));
  // The list of possible devices is volatile, whereas the chosen console above is kept in
  // non-volatile storage.
  EXPECT_EQ(AttributesOf(CON_OUT_DEV_VARIABLE), VARIABLE_BS_RT);
}

TEST_F(Consoles, AnInvalidValueCountsAsAbsentAndARefusedWriteIsReturned) {
  // A node that claims 0x00F0, or 240, bytes in a value of five, with no end node. Following its
  // length would lead far outside the value.
  const ByteVector Endless{0x01, 0x01, 0xF0, 0x00, 0x00};
  Store(CON_OUT_VARIABLE, Endless, VARIABLE_BS_RT);
  EXPECT_EQ(BdsLibConnectDefaultConsoles(), EFI_UNSUPPORTED);
  EXPECT_EQ(Stored(CON_OUT_VARIABLE), ByteVector{});

  Store(CON_IN_VARIABLE, Endless, VARIABLE_BS_RT);
  // The edit starts from nothing, so the result holds SERIAL alone and none of the malformed
  // bytes.
  EXPECT_SUCCESS(BdsLibEditConsoleVariable(CON_IN_VARIABLE, SERIAL, nullptr));
  EXPECT_EQ(Stored(CON_IN_VARIABLE), SERIAL.Value());

  RefuseVariableWrites();
  EXPECT_EQ(BdsLibEditConsoleVariable(CON_IN_VARIABLE, BUS, nullptr), EFI_OUT_OF_RESOURCES);
}

TEST_F(Consoles, MissingDevicesAreDroppedAndTheFirstWorkingOneIsBound) {
  Store(CON_OUT_VARIABLE, Instances({GONE, SERIAL}).Value());
  // The USB class path matches no device here but must stay in the variable, unlike GONE in the
  // output variable.
  Store(CON_IN_VARIABLE, Instances({ANY_USB_KEYBOARD, SERIAL}).Value());
  EXPECT_SUCCESS(BdsLibConnectDefaultConsoles());

  EXPECT_EQ(Stored(CON_OUT_VARIABLE), SERIAL.Value());
  EXPECT_EQ(Stored(CON_IN_VARIABLE), Instances({ANY_USB_KEYBOARD, SERIAL}).Value());
  EXPECT_EQ(gST->ConsoleOutHandle, DeviceAt(SERIAL));
  EXPECT_EQ(gST->ConOut, &Output);
  EXPECT_EQ(gST->ConIn, &Input);
  EXPECT_NE(gST->StdErr, &Output);
  EXPECT_EQ(Mode.Mode, 0);
  // The checksum of the system table is computed with its own field set to zero, so the field is
  // read and cleared in one step. Leaving it at zero also prepares the check below: binding again
  // would write a new checksum.
  const UINT32 Checksum = std::exchange(gST->Hdr.CRC32, 0);
  EXPECT_EQ(Checksum, Crc32(BytesOf(*gST)));

  EXPECT_SUCCESS(BdsLibConnectDefaultConsoles());
  EXPECT_EQ(gST->Hdr.CRC32, 0) << "bound again although nothing changed";
}

// The input device works and is listed, yet it must not be bound as long as no output device could
// be connected.
TEST_F(Consoles, WithoutOutputNothingIsBound) {
  Store(CON_OUT_VARIABLE, GONE.Value());
  Store(CON_IN_VARIABLE, SERIAL.Value());
  EXPECT_EQ(BdsLibConnectDefaultConsoles(), EFI_NOT_FOUND);
  EXPECT_NE(gST->ConIn, &Input);
}

}  // namespace
