// The handle database and the driver model.
#include <Library/DevicePathLib.h>
#include <Library/UefiLib.h>
#include <Protocol/DriverBinding.h>
#include <gmock/gmock.h>

#include "Support/HostCore.h"
#include "Support/TestPath.h"

namespace {

using testing::ElementsAre;

// Tests the handle database with empty protocols that differ just in their GUID, and the driver
// model with small drivers that claim one such protocol and publish another. The address of a
// protocol object serves as its interface, so a lookup shows which object is installed. A driver
// publishes its own address, so the interface found on a handle tells which driver started. Tests
// build handles with NewHandle, connect or disconnect them, then look at what each handle carries.
template <UINT32 Number>
struct TEST_PROTOCOL {
  static constexpr EFI_GUID Guid{Number};
};
constexpr TEST_PROTOCOL<1> BUS;
constexpr TEST_PROTOCOL<2> DISK;
constexpr TEST_PROTOCOL<3> FILES;
constexpr TEST_PROTOCOL<4> NAME;

// The null handle makes the installation create a new one, which carries all the interfaces from
// the start.
template <typename... Protocols>
EFI_HANDLE NewHandle(const Protocols*... Interfaces) {
  EFI_HANDLE Handle = nullptr;
  EXPECT_EQ(InstallProtocols(Handle, Interfaces...), EFI_SUCCESS);
  return Handle;
}

// Copies the handles out, so the result stays as it was when the database changes later.
std::vector<EFI_HANDLE> HandlesOf(const EFI_GUID& Guid) {
  const HandleList List{Guid};
  return {List.begin(), List.end()};
}

// Claims one protocol and adds another: on a child when it is a bus driver, and otherwise on the controller.
struct TestDriver : EFI_DRIVER_BINDING_PROTOCOL {
  // Constructing a driver also registers it: the binding is installed on a new handle that serves
  // as image handle too. The database keeps the object's address, so a driver must stay where it
  // was built. Rank becomes the binding's Version.
  TestDriver(const EFI_GUID& Needs, const EFI_GUID& Gives, bool IsBus, UINT32 Rank = 0)
      : EFI_DRIVER_BINDING_PROTOCOL{Supports, Begin, End, Rank}, Needs{Needs}, Gives{Gives}, IsBus{IsBus} {
    DriverBindingHandle = ImageHandle = NewHandle<EFI_DRIVER_BINDING_PROTOCOL>(this);
  }

  // ImageHandle is the agent of each opening. For is the controller when the driver claims the
  // device, and the child when a bus records its offspring.
  EFI_STATUS Open(EFI_HANDLE Controller, EFI_HANDLE For, UINT32 How) const {
    void* Interface = nullptr;
    return gBS->OpenProtocol(Controller, &Needs, &Interface, ImageHandle, For, How);
  }

  static EFI_STATUS Supports(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller,
                             const EFI_DEVICE_PATH_PROTOCOL*) {
    const auto& Self = *static_cast<TestDriver*>(This);
    // Tries the same claim that Begin makes, so a device already taken is turned down here. It is
    // closed at once, because asking must not leave the device claimed.
    RETURN_IF_ERROR(Self.Open(Controller, Controller, EFI_OPEN_PROTOCOL_BY_DRIVER));
    return gBS->CloseProtocol(Controller, &Self.Needs, Self.ImageHandle, Controller);
  }

  static EFI_STATUS Begin(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller, const EFI_DEVICE_PATH_PROTOCOL*) {
    const auto& Self = *static_cast<TestDriver*>(This);
    RETURN_IF_ERROR(Self.Open(Controller, Controller, EFI_OPEN_PROTOCOL_BY_DRIVER));
    // A null target makes the installation create the child's handle.
    EFI_HANDLE Target = Self.IsBus ? nullptr : Controller;
    RETURN_IF_ERROR(gBS->InstallProtocolInterface(&Target, &Self.Gives, EFI_NATIVE_INTERFACE, This));
    if (Self.Withdraws != nullptr) {
      UninstallProtocols<EFI_DRIVER_BINDING_PROTOCOL>(Self.Withdraws->ImageHandle, Self.Withdraws);
    }
    // This opening ties the child to its controller; disconnecting finds the children by it and
    // passes them to End.
    return Self.IsBus ? Self.Open(Controller, Target, EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER) : EFI_SUCCESS;
  }

  static EFI_STATUS End(EFI_DRIVER_BINDING_PROTOCOL* This, EFI_HANDLE Controller, UINTN Count,
                        const EFI_HANDLE* Children) {
    const auto& Self = *static_cast<TestDriver*>(This);
    // Fails before anything is given up, so the driver keeps running intact.
    if (Self.Refuses) {
      return EFI_DEVICE_ERROR;
    }
    // A bus is stopped in two calls: first with its children, of which Begin makes just one, then
    // with a count of 0 to release the controller itself. Another kind of driver gets the second
    // call alone and must then also remove what it published on the controller, which is why the
    // last line treats the two differently.
    EFI_HANDLE Target = Count == 0 ? Controller : Children[0];
    RETURN_IF_ERROR(gBS->CloseProtocol(Controller, &Self.Needs, Self.ImageHandle, Target));
    return Self.IsBus && Count == 0 ? EFI_SUCCESS : gBS->UninstallProtocolInterface(Target, &Self.Gives, This);
  }

  EFI_GUID Needs;
  EFI_GUID Gives;
  bool IsBus;
  bool Refuses = false;
  const TestDriver* Withdraws = nullptr;  // Its binding goes when this driver starts.
};

using Handles = CoreTest;

TEST_F(Handles, ComeInOrderOfCreationAndAreStaleWithoutTheirLastInterface) {
  EFI_HANDLE First = NewHandle(&BUS);
  EFI_HANDLE Second = NewHandle(&DISK);
  // First gains this protocol later than Second, yet is listed first: the handles' age decides,
  // not that of their interfaces.
  InstallProtocols(First, &DISK);
  EXPECT_THAT(HandlesOf(DISK.Guid), ElementsAre(First, Second));

  ASSERT_EQ(UninstallProtocols(Second, &DISK), EFI_SUCCESS);
  // Created after Second has gone, so that a reused place in the database would show if it brought
  // the old handle back to life.
  NewHandle(&DISK);
  void* Interface = nullptr;
  // A stale handle is an invalid parameter, while a live one that lacks the protocol reports it as
  // unsupported.
  EXPECT_EQ(gBS->HandleProtocol(Second, &DISK.Guid, &Interface), EFI_INVALID_PARAMETER);
  EXPECT_EQ(gBS->HandleProtocol(First, &FILES.Guid, &Interface), EFI_UNSUPPORTED);
  EXPECT_EQ(InstallProtocols(Second, &DISK), EFI_INVALID_PARAMETER);
}

TEST_F(Handles, AHandleIsAskedForWhatItCarriesNowAndNothingElse) {
  static constexpr TEST_PROTOCOL<65> LIKE_BUS;  // Its GUID's first word differs from BUS's only above the low bits.
  EFI_HANDLE Handle = NewHandle(&BUS, &DISK);
  // 65 and 1 share their low six bits, so a shortcut that looks at those bits must still be
  // followed by a comparison of the whole GUID.
  EXPECT_EQ(ProtocolOn(Handle, LIKE_BUS.Guid), nullptr);

  ASSERT_EQ(UninstallProtocols(Handle, &BUS), EFI_SUCCESS);
  EXPECT_EQ(ProtocolOn(Handle, BUS.Guid), nullptr);
  EXPECT_EQ(ProtocolOn(Handle, DISK.Guid), &DISK);
  InstallProtocols(Handle, &LIKE_BUS);
  EXPECT_EQ(ProtocolOn(Handle, LIKE_BUS.Guid), &LIKE_BUS);
  EXPECT_EQ(ProtocolOn(Handle, BUS.Guid), nullptr);
}

TEST_F(Handles, SeveralInterfacesGoInAllOrNotAtAll) {
  const UINTN Blocks = LivePoolBlocks();
  EFI_HANDLE Handle = nullptr;
  // Allows 0, 1, 2 and more allocations to succeed until the installation does. Each failed round
  // must leave the handle null and the number of pool blocks unchanged.
  for (UINTN Successes = 0; Handle == nullptr; ++Successes) {
    ASSERT_EQ(LivePoolBlocks(), Blocks);
    FailPoolAllocations(Successes);
    InstallProtocols(Handle, &BUS, &DISK);
  }
  RestorePoolAllocations();
  // FILES could go in, but DISK is there already, so FILES has to come out again. The removal
  // below fails at FILES, and BUS and DISK must stay.
  EXPECT_EQ(InstallProtocols(Handle, &FILES, &DISK), EFI_INVALID_PARAMETER);
  EXPECT_EQ(UninstallProtocols(Handle, &BUS, &DISK, &FILES), EFI_INVALID_PARAMETER);
  EXPECT_THAT(HandlesOf(BUS.Guid), ElementsAre(Handle));
  EXPECT_THAT(HandlesOf(FILES.Guid), ElementsAre());
}

TEST_F(Handles, ARegistrationYieldsEarlierAndLaterInterfacesOnceEach) {
  EFI_HANDLE Early = NewHandle(&DISK);
  EFI_EVENT Event = nullptr;
  void* Registration = nullptr;
  gBS->CreateEvent(0, 0, nullptr, nullptr, &Event);
  ASSERT_EQ(gBS->RegisterProtocolNotify(&DISK.Guid, Event, &Registration), EFI_SUCCESS);
  EFI_HANDLE Late = NewHandle(&DISK);
  EXPECT_EQ(gBS->CheckEvent(Event), EFI_SUCCESS);

  UINTN Size = 0;
  // Asking for the size must not use up the entry, since Early still comes next.
  EXPECT_EQ(gBS->LocateHandle(ByRegisterNotify, nullptr, Registration, &Size, nullptr), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(NextNotifiedHandle(Registration), Early);
  EXPECT_EQ(NextNotifiedHandle(Registration), Late);
  EXPECT_EQ(NextNotifiedHandle(Registration), nullptr);
  // Reinstalling counts as a new arrival, so a handle that was already handed out is reported
  // again.
  gBS->ReinstallProtocolInterface(Early, &DISK.Guid, &DISK, &DISK);
  EXPECT_EQ(NextNotifiedHandle(Registration), Early);
}

TEST_F(Handles, APathLeadsToTheDeepestHandleWithTheProtocol) {
  static constexpr FixedDevicePath Root{PCI_ROOT_NODE};
  static constexpr FixedDevicePath Device{PCI_ROOT_NODE, PciNode(1, 1)};
  static constexpr FixedDevicePath Beyond{PCI_ROOT_NODE, PciNode(1, 1), ATAPI_DEVICE_PATH{}};
  EFI_HANDLE Deep = NewHandle(Device.Get(), &BUS);
  EFI_HANDLE Shallow = NewHandle(Root.Get(), &BUS, &DISK);

  EXPECT_EQ(LocateAlongPath(BUS.Guid, Beyond.Get()).Handle, Deep);
  // The rest points into the path that was passed in, at the node behind the part that matched.
  EXPECT_EQ(LocateAlongPath(BUS.Guid, Beyond.Get()).Rest, DevicePathLastNode(Beyond.Get()));
  EXPECT_EQ(LocateAlongPath(BUS.Guid, Root.Get()).Handle, Shallow);
  // Deep matches more of the path but lacks DISK, so the search falls back to the root's handle.
  EXPECT_EQ(LocateAlongPath(DISK.Guid, Beyond.Get()).Handle, Shallow);
  EXPECT_FALSE(LocateAlongPath(FILES.Guid, Beyond.Get()));
  // A second handle with the same device path is refused.
  EXPECT_EQ(InstallOnNewHandle(Device.Get()), EFI_ALREADY_STARTED);
}

// Every byte behind a node's header counts, whatever the node's length: 12, 6 and 24 bytes here.
TEST_F(Handles, APathMatchesOnlyWhereEveryByteOfItsNodesDoes) {
  const TestPath Root{PCI_ROOT_NODE};
  const TestPath Path = Root / PciNode(1, 1) / WithTail(HARDWARE_VENDOR_DEVICE_PATH{}, ByteVector(4, 0xA5));
  EFI_HANDLE Shallow = NewHandle(static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Root), &BUS);
  EFI_HANDLE Deep = NewHandle(static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Path), &BUS);
  ASSERT_EQ(LocateAlongPath(BUS.Guid, Path).Handle, Deep);

  const UINTN RootSize = sizeof(PCI_ROOT_NODE);
  for (const EFI_DEVICE_PATH_PROTOCOL* Node : NodesOf(static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Path))) {
    const UINTN Start = AddressOf(Node) - AddressOf(Path.Value().data());
    // Starts behind the header, because a changed type or length would alter how the path is
    // walked rather than what is compared.
    for (UINTN Offset = Start + sizeof(EFI_DEVICE_PATH_PROTOCOL); Offset < Start + Node->Length; ++Offset) {
      ByteVector Changed = Path.Value();
      Changed[Offset] ^= 0x10;
      const auto* Other = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Changed.data());
      // A change in the first 12 bytes spoils the root node, so nothing matches. Further on, the
      // root still does, and its handle is found instead of the deep one.
      EXPECT_EQ(LocateAlongPath(BUS.Guid, Other).Handle, Offset < RootSize ? nullptr : Shallow) << "byte " << Offset;
    }
  }
}

TEST_F(Handles, ConnectingBuildsTheTreeAndDisconnectingTakesItDown) {
  const TestDriver Files{DISK.Guid, FILES.Guid, false};
  const TestDriver Bus{BUS.Guid, DISK.Guid, true};
  EFI_HANDLE Controller = NewHandle(&BUS);

  // Without recursion the bus creates its child and stops there, so Files is not started on it.
  EXPECT_EQ(gBS->ConnectController(Controller, nullptr, nullptr, false), EFI_SUCCESS);
  EXPECT_EQ(HandlesOf(DISK.Guid).size(), 1);
  EXPECT_THAT(HandlesOf(FILES.Guid), ElementsAre());
  EXPECT_EQ(gBS->ConnectController(Controller, nullptr, &DEVICE_PATH_END_NODE, false), EFI_SUCCESS);
  // Nothing new starts on the controller itself, hence the status, but the recursion still reaches
  // the child. FILES then appears on the same handle as DISK.
  EXPECT_EQ(gBS->ConnectController(Controller, nullptr, nullptr, true), EFI_NOT_FOUND);
  EXPECT_EQ(HandlesOf(FILES.Guid), HandlesOf(DISK.Guid));

  // Stopping the bus takes DISK off the child, which forces Files to stop first. With its last
  // interface gone, the child disappears too.
  EXPECT_EQ(gBS->DisconnectController(Controller, nullptr, nullptr), EFI_SUCCESS);
  EXPECT_THAT(HandlesOf(DISK.Guid), ElementsAre());
  EXPECT_THAT(HandlesOf(FILES.Guid), ElementsAre());
}

TEST_F(Handles, DriversAreAskedByVersionAndAgainAfterAnotherHasStarted) {
  const TestDriver Old{BUS.Guid, DISK.Guid, false, 1};
  const TestDriver New{BUS.Guid, DISK.Guid, false, 2};
  const TestDriver Files{DISK.Guid, FILES.Guid, false, 3};
  EFI_HANDLE Controller = NewHandle(&BUS);
  // Files has the highest version and is asked first, but DISK is not there yet. New wins over Old
  // and adds DISK, so Files has to be asked again within the same call.
  gBS->ConnectController(Controller, nullptr, nullptr, false);
  EXPECT_EQ(ProtocolOn(Controller, DISK.Guid), &New);
  EXPECT_EQ(ProtocolOn(Controller, FILES.Guid), &Files);

  gBS->DisconnectController(Controller, nullptr, nullptr);
  // A list of image handles that ends with null; the drivers in it go ahead of any version.
  const EFI_HANDLE Preferred[] = {Old.ImageHandle, nullptr};
  gBS->ConnectController(Controller, Preferred, nullptr, false);
  EXPECT_EQ(ProtocolOn(Controller, DISK.Guid), &Old);
}

TEST_F(Handles, EachConnectionRanksTheBindingsOfItsTime) {
  const TestDriver Old{BUS.Guid, DISK.Guid, false, 1};
  EFI_HANDLE Controller = NewHandle(&BUS);
  // Disconnects again before it returns, so that each call starts with a free controller. The
  // driver is known by the interface it had put there.
  const auto ConnectedBy = [&](const EFI_HANDLE* Preferred) {
    gBS->ConnectController(Controller, Preferred, nullptr, false);
    const void* Driver = ProtocolOn(Controller, DISK.Guid);
    gBS->DisconnectController(Controller, nullptr, nullptr);
    return Driver;
  };
  EXPECT_EQ(ConnectedBy(nullptr), &Old);

  TestDriver New{BUS.Guid, DISK.Guid, false, 2};
  const EFI_HANDLE Preferred[] = {Old.ImageHandle, nullptr};
  EXPECT_EQ(ConnectedBy(nullptr), &New);
  EXPECT_EQ(ConnectedBy(Preferred), &Old);
  // The preference held for one connection and leaves no trace in the next.
  EXPECT_EQ(ConnectedBy(nullptr), &New);

  // The version changes in place, and the reinstallation announces it. Old then leads with 1
  // against 0, until its binding is removed.
  New.Version = 0;
  ASSERT_EQ(gBS->ReinstallProtocolInterface(New.ImageHandle, &EFI_DRIVER_BINDING_PROTOCOL::Guid, &New, &New),
            EFI_SUCCESS);
  EXPECT_EQ(ConnectedBy(nullptr), &Old);
  UninstallProtocols<EFI_DRIVER_BINDING_PROTOCOL>(Old.ImageHandle, &Old);
  EXPECT_EQ(ConnectedBy(nullptr), &New);
}

TEST_F(Handles, ADriverWhoseBindingGoesDuringAConnectionIsNotAsked) {
  TestDriver Disks{BUS.Guid, DISK.Guid, false, 2};
  const TestDriver Files{DISK.Guid, FILES.Guid, false, 1};
  Disks.Withdraws = &Files;
  // The handle outlives the binding, as that of an image does.
  EFI_HANDLE Image = Files.ImageHandle;
  // With NAME the handle stays valid once the binding is gone, so a check of the handle alone
  // would not notice that the driver has left.
  InstallProtocols(Image, &NAME);
  EFI_HANDLE Controller = NewHandle(&BUS);
  // Disks ranks first and withdraws the binding of Files as it starts, when that connection has
  // begun and Files would be next.
  EXPECT_EQ(gBS->ConnectController(Controller, nullptr, nullptr, false), EFI_SUCCESS);
  EXPECT_EQ(ProtocolOn(Controller, DISK.Guid), &Disks);
  EXPECT_EQ(ProtocolOn(Controller, FILES.Guid), nullptr);
}

TEST_F(Handles, ADriverIsDisplacedByAnExclusiveOpeningUnlessItRefusesToStop) {
  TestDriver Files{DISK.Guid, FILES.Guid, false};
  EFI_HANDLE Controller = NewHandle(&DISK);
  gBS->ConnectController(Controller, nullptr, nullptr, false);
  const auto Open = [&](UINT32 How) {
    void* Interface = nullptr;
    return gBS->OpenProtocol(Controller, &DISK.Guid, &Interface, gImageHandle, Controller, How);
  };
  // The agent that already holds the device is told that it has started; another agent is denied
  // access.
  EXPECT_EQ(Files.Open(Controller, Controller, EFI_OPEN_PROTOCOL_BY_DRIVER), EFI_ALREADY_STARTED);
  EXPECT_EQ(Open(EFI_OPEN_PROTOCOL_BY_DRIVER), EFI_ACCESS_DENIED);

  Files.Refuses = true;
  // An exclusive opening has to stop the driver first, and so does removing the protocol. As End
  // fails, both are denied and the driver keeps its device.
  EXPECT_EQ(Open(EFI_OPEN_PROTOCOL_EXCLUSIVE), EFI_ACCESS_DENIED);
  EXPECT_EQ(gBS->UninstallProtocolInterface(Controller, &DISK.Guid, &DISK), EFI_ACCESS_DENIED);
  Files.Refuses = false;
  EXPECT_EQ(Open(EFI_OPEN_PROTOCOL_EXCLUSIVE), EFI_SUCCESS);
  EXPECT_EQ(ProtocolOn(Controller, FILES.Guid), nullptr);
  // The exclusive opening is still in force, so Supports fails and no driver is found.
  EXPECT_EQ(gBS->ConnectController(Controller, nullptr, nullptr, false), EFI_NOT_FOUND);
}

}  // namespace
