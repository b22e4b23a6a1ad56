// The driver binding protocol over a driver's class, and the bookkeeping of what its objects publish.
#include "DriverModel/Driver.h"

#include <Library/ProtocolLib.h>

class DriverBinding : public EFI_DRIVER_BINDING_PROTOCOL {
 public:
  explicit DriverBinding(const DRIVER_CLASS& Class)
      : EFI_DRIVER_BINDING_PROTOCOL{
            .Supported = [](auto* This, auto... Rest) { return static_cast<DriverBinding*>(This)->Probe(Rest...); },
            .Start = [](auto* This, auto... Rest) { return static_cast<DriverBinding*>(This)->Attach(Rest...); },
            .Stop = [](auto* This, auto... Rest) { return static_cast<DriverBinding*>(This)->Detach(Rest...); },
            .Version = VERSION,
            .ImageHandle = gImageHandle,
            .DriverBindingHandle = nullptr},
        Class{Class} {}

  EFI_STATUS Open(EFI_HANDLE Controller, EFI_HANDLE User, UINT32 Attributes, void** Interface) const {
    return gBS->OpenProtocol(Controller, Class.Consumes, Interface, DriverBindingHandle, User, Attributes);
  }

  void Close(EFI_HANDLE Controller, EFI_HANDLE User) const {
    gBS->CloseProtocol(Controller, Class.Consumes, DriverBindingHandle, User);
  }

 private:
  // The lowest version that is not reserved for generic drivers, so that a loaded driver can take precedence.
  static constexpr UINT32 VERSION = 0x10;

  // The link that points at the controller's object; it holds null when there is none.
  Driver*& LinkTo(EFI_HANDLE Controller) {
    Driver** Link = &Instances;
    while (*Link != nullptr && (*Link)->Handle != Controller) {
      Link = &(*Link)->Next;
    }
    return *Link;
  }

  EFI_STATUS Probe(EFI_HANDLE Controller, RemainingPath Remaining) {
    void* Interface = ProtocolOn(Controller, *Class.Consumes);
    if (Interface == nullptr) {
      return EFI_UNSUPPORTED;
    }
    if (LinkTo(Controller) != nullptr && Class.Resume == nullptr) {
      return EFI_ALREADY_STARTED;
    }
    return Class.Supports(Controller, Interface, Remaining) ? EFI_SUCCESS : EFI_UNSUPPORTED;
  }

  EFI_STATUS Attach(EFI_HANDLE Controller, RemainingPath Remaining) {
    if (Driver* Running = LinkTo(Controller)) {
      return Class.Resume != nullptr ? Class.Resume(Running, Remaining) : EFI_ALREADY_STARTED;
    }
    void* Interface = nullptr;
    RETURN_IF_ERROR(Open(Controller, Controller, EFI_OPEN_PROTOCOL_BY_DRIVER, &Interface));
    Driver* Instance = Class.Create();
    if (Instance == nullptr) {
      Close(Controller, Controller);
      return EFI_OUT_OF_RESOURCES;
    }
    Instance->Binding = this;
    Instance->Handle = Controller;
    Instance->Interface = Interface;
    LinkTo(Controller) = Instance;

    const EFI_STATUS Status = Class.Start(Instance, Remaining);
    if (EFI_ERROR(Status)) {
      Detach(Controller, 0, nullptr);
    }
    return Status;
  }

  EFI_STATUS Detach(EFI_HANDLE Controller, UINTN ChildCount, const EFI_HANDLE* Children) {
    Driver* Instance = LinkTo(Controller);
    if (Instance == nullptr) {
      return EFI_DEVICE_ERROR;
    }
    if (ChildCount != 0) {
      for (EFI_HANDLE Child : std::span{Children, ChildCount}) {
        RETURN_IF_ERROR(Instance->RemoveChild(Child));
      }
      return EFI_SUCCESS;
    }
    RETURN_IF_ERROR(Instance->WithdrawAll());
    LinkTo(Controller) = Instance->Next;
    Class.Destroy(Instance);
    Close(Controller, Controller);
    return EFI_SUCCESS;
  }

  DRIVER_CLASS Class;
  Driver* Instances = nullptr;
};

EFI_STATUS InstallDriverClass(const DRIVER_CLASS& Class) {
  DriverBinding* Binding = PoolNew<DriverBinding>(Class).release();
  if (Binding == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  return InstallProtocols<EFI_DRIVER_BINDING_PROTOCOL>(Binding->DriverBindingHandle, Binding);
}

bool Driver::HasChild(const EFI_DEVICE_PATH_PROTOCOL* Nodes) const {
  const DevicePathPtr Path = DevicePathAppend(ControllerPath(), Nodes);
  return std::ranges::any_of(Publications, [&](const PUBLICATION& Publication) {
    return DevicePathEqual(Publication.ChildPath.get(), Path.get());
  });
}

bool Driver::HasChildren() const {
  return std::ranges::any_of(Publications,
                             [](const PUBLICATION& Publication) { return Publication.ChildPath != nullptr; });
}

EFI_STATUS Driver::AddChildWith(const EFI_DEVICE_PATH_PROTOCOL* Nodes, const INTERFACES& Interfaces) {
  if (HasChild(Nodes)) {
    return EFI_ALREADY_STARTED;
  }
  DevicePathPtr Path = DevicePathAppend(ControllerPath(), Nodes);
  return Path ? Add({nullptr, std::move(Path), Interfaces}) : EFI_OUT_OF_RESOURCES;
}

namespace {

// Calls one of the two multiple-interface services. Their argument list ends at the first null GUID.
template <typename Service, typename Target, typename Publication>
EFI_STATUS WithInterfaces(Service* Call, Target Handle, const Publication& Entry) {
  const auto& [First, Second, Third] = Entry.Interfaces;
  return Entry.ChildPath ? Call(Handle, &EFI_DEVICE_PATH_PROTOCOL::Guid, Entry.ChildPath.get(), First.Guid,
                                First.Interface, Second.Guid, Second.Interface, Third.Guid, Third.Interface, nullptr)
                         : Call(Handle, First.Guid, First.Interface, Second.Guid, Second.Interface, Third.Guid,
                                Third.Interface, nullptr);
}

}  // namespace

EFI_STATUS Driver::Add(PUBLICATION Publication) {
  if (!Publications.Append(std::move(Publication))) {
    return EFI_OUT_OF_RESOURCES;
  }
  PUBLICATION& Added = Publications.back();
  const EFI_STATUS Status = WithInterfaces(gBS->InstallMultipleProtocolInterfaces, &Added.Handle, Added);
  if (EFI_ERROR(Status)) {
    Publications.Truncate(Publications.size() - 1);
    return Status;
  }
  LinkChild(Added);
  return EFI_SUCCESS;
}

// The core knows a controller's children by this kind of opening.
void Driver::LinkChild(const PUBLICATION& Publication) const {
  if (Publication.ChildPath) {
    void* Unused = nullptr;
    Binding->Open(Handle, Publication.Handle, EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER, &Unused);
  }
}

EFI_STATUS Driver::Withdraw(UINTN Index) {
  const PUBLICATION& Publication = Publications[Index];
  if (Publication.ChildPath) {
    // The drivers on the child stop first, while it still has its path.
    gBS->DisconnectController(Publication.Handle, nullptr, nullptr);
    Binding->Close(Handle, Publication.Handle);
  }
  const EFI_STATUS Status = WithInterfaces(gBS->UninstallMultipleProtocolInterfaces, Publication.Handle, Publication);
  if (EFI_ERROR(Status)) {
    LinkChild(Publication);
    return Status;
  }
  Publications.RemoveAt(Index);
  return EFI_SUCCESS;
}

EFI_STATUS Driver::RemoveChild(EFI_HANDLE Child) {
  const PUBLICATION* Found = std::ranges::find(Publications, Child, &PUBLICATION::Handle);
  return Found == Publications.end() ? EFI_DEVICE_ERROR : Withdraw(Found - Publications.begin());
}

EFI_STATUS Driver::WithdrawAll() {
  while (!Publications.empty()) {
    RETURN_IF_ERROR(Withdraw(Publications.size() - 1));
  }
  return EFI_SUCCESS;
}
