// Checking, building and taking apart device paths.
#include <Library/DevicePathLib.h>
#include <Library/ProtocolLib.h>

#include "Support/Assertions.h"
#include "Support/ByteVector.h"
#include "Support/HostCore.h"

namespace {

using DevicePaths = CoreTest;

constexpr FixedDevicePath A{PciNode(1, 0)};
constexpr FixedDevicePath B{PCI_ROOT_NODE};
constexpr FixedDevicePath A_AND_B{PciNode(1, 0), DEVICE_PATH_END_INSTANCE_NODE, PCI_ROOT_NODE};

const EFI_DEVICE_PATH_PROTOCOL* AsPath(const ByteVector& Data) {
  return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Data.data());
}

ByteVector BytesIn(const DevicePathPtr& Path) {
  return ToVector(DevicePathBytes(Path.get()));
}

TEST_F(DevicePaths, ValidationStaysWithinTheBound) {
  const std::pair<ByteVector, bool> Cases[] = {
      {{0x7F, 0xFF, 4, 0}, true},
      {{1, 1, 4, 0, 0x7F, 0xFF, 4, 0}, true},
      {{0x7F, 0x01, 4, 0, 0x7F, 0xFF, 4, 0}, true},
      {{0x7F}, false},
      {{0x7F, 0xFF, 4}, false},
      {{0x7F, 0xFF, 5, 0, 0}, false},
      {{0x7F, 0x01, 4, 0}, false},
      {{1, 1, 0, 0, 0x7F, 0xFF, 4, 0}, false},
      {{1, 1, 3, 0, 0x7F, 0xFF, 4, 0}, false},
      {{1, 1, 5, 0, 0, 0x7F, 0xFF, 4}, false},
      {{1, 1, 0xFF, 0xFF, 0x7F, 0xFF, 4, 0}, false},
  };
  for (const auto& [Data, Valid] : Cases) {
    EXPECT_EQ(DevicePathFromBytes(Data) != nullptr, Valid) << testing::PrintToString(Data);
  }
  EXPECT_EQ(DevicePathFromBytes({}), nullptr);

  PcdDevicePathNodeLimit = 3;
  EXPECT_FALSE(DevicePathIsValid(A_AND_B.Get()));
  PcdDevicePathNodeLimit = 4;
  EXPECT_TRUE(DevicePathIsValid(A_AND_B.Get()));
}

TEST_F(DevicePaths, ANodeHasALayoutOnlyWhenItIsOfTheKindAndLongEnough) {
  EXPECT_EQ(NodeAs<PCI_DEVICE_PATH>(A.Get())->Device, 1);
  EXPECT_EQ(NodeAs<PCI_DEVICE_PATH>(B.Get()), nullptr);
  EXPECT_EQ(NodeAs<PCI_DEVICE_PATH>(AsPath({1, 1, 5, 0, 0})), nullptr);
  EXPECT_TRUE(FindNode<ACPI_HID_DEVICE_PATH>(A_AND_B.Get())->HID == 0x0A0341D0);

  UART_FLOW_CONTROL_DEVICE_PATH Vendor;
  EXPECT_NE(NodeAs<UART_FLOW_CONTROL_DEVICE_PATH>(&Vendor.Header), nullptr);
  Vendor.Guid = ZERO_GUID;
  EXPECT_EQ(NodeAs<UART_FLOW_CONTROL_DEVICE_PATH>(&Vendor.Header), nullptr);
}

TEST_F(DevicePaths, AppendingExtendsTheLastInstanceAndTakesNullForEmpty) {
  EXPECT_EQ(BytesIn(DevicePathAppend(nullptr, nullptr)), (ByteVector{0x7F, 0xFF, 4, 0}));
  EXPECT_TRUE(DevicePathEqual(DevicePathAppend(nullptr, A.Get()).get(), A.Get()));
  EXPECT_TRUE(DevicePathEqual(DevicePathAppendNode(A.Get(), nullptr).get(), A.Get()));

  constexpr FixedDevicePath Longer{PciNode(1, 0), DEVICE_PATH_END_INSTANCE_NODE, PCI_ROOT_NODE, PciNode(1, 0)};
  EXPECT_TRUE(DevicePathEqual(DevicePathAppend(A_AND_B.Get(), A.Get()).get(), Longer.Get()));
  EXPECT_TRUE(DevicePathEqual(DevicePathAppendNode(A_AND_B.Get(), Longer.Get()).get(), Longer.Get()));
}

TEST_F(DevicePaths, BuildersGiveNullForAnInvalidPathOrWithoutMemory) {
  const ByteVector Invalid{1, 1, 2, 0};
  EXPECT_EQ(DevicePathSize(AsPath(Invalid)), 0U);
  EXPECT_FALSE(DevicePathDuplicate(AsPath(Invalid)));
  EXPECT_FALSE(DevicePathDuplicate(nullptr));
  EXPECT_FALSE(DevicePathAppend(A.Get(), AsPath(Invalid)));
  EXPECT_FALSE(DevicePathAppendInstance(AsPath(Invalid), A.Get()));
  EXPECT_FALSE(DevicePathAppendInstance(A.Get(), nullptr));
  EXPECT_ASSERTS(DevicePathAppendNode(A.Get(), AsPath(Invalid)), "Length >= sizeof (EFI_DEVICE_PATH_PROTOCOL)");

  const UINTN Before = LivePoolBlocks();
  FailPoolAllocations(1);
  EXPECT_FALSE(DevicePathForFile(nullptr, u"a"));
  EXPECT_EQ(LivePoolBlocks(), Before);
}

TEST_F(DevicePaths, InstancesComeApartAsTheyWereJoinedEvenFromAConstant) {
  EXPECT_TRUE(DevicePathEqual(DevicePathAppendInstance(A.Get(), B.Get()).get(), A_AND_B.Get()));

  const EFI_DEVICE_PATH_PROTOCOL* Cursor = A_AND_B.Get();
  UINTN Size = 0;
  EXPECT_TRUE(DevicePathEqual(DevicePathNextInstance(&Cursor, &Size).get(), A.Get()));
  EXPECT_EQ(Size, 10U);
  EXPECT_TRUE(DevicePathEqual(DevicePathNextInstance(&Cursor, &Size).get(), B.Get()));
  EXPECT_EQ(Cursor, nullptr);
  EXPECT_FALSE(DevicePathNextInstance(&Cursor, &Size));
  EXPECT_EQ(Size, 0U);

  std::vector<UINTN> Sizes;
  for (const auto* Instance : InstancesOf(A_AND_B.Get())) {
    Sizes.push_back(DevicePathSize(Instance));
  }
  EXPECT_THAT(Sizes, testing::ElementsAre(10, 16));
}

TEST_F(DevicePaths, AFilePathFollowsTheDevicesPath) {
  EXPECT_EQ(BytesIn(DevicePathForFile(nullptr, u"a")), (ByteVector{4, 4, 8, 0, 'a', 0, 0, 0, 0x7F, 0xFF, 4, 0}));

  EFI_HANDLE Device = nullptr;
  ASSERT_SUCCESS(InstallProtocols(Device, A.Get()));
  const DevicePathPtr Path = DevicePathForFile(Device, u"\\boot.efi");
  EXPECT_NE(NodeAs<PCI_DEVICE_PATH>(Path.get()), nullptr);
  const auto* File = NodeAs<FILEPATH_DEVICE_PATH>(DevicePathLastNode(Path.get()));
  EXPECT_EQ(std::u16string{FilePathNodeName(*File).get()}, u"\\boot.efi");
}

}  // namespace
