// The UEFI driver model, once for all the platform's drivers. A driver is a class with an object for each controller:
//
//   class Partitions : public DriverOn<EFI_DISK_IO_PROTOCOL> {
//    public:
//     static bool Supports(EFI_HANDLE Controller, EFI_DISK_IO_PROTOCOL& Disk, RemainingPath Remaining);
//     EFI_STATUS Start(RemainingPath Remaining);
//     EFI_STATUS Resume(RemainingPath Remaining);  // optional: the controller is connected again while the driver runs
//   };
//   InstallDriver<Partitions>();
//
// When Start fails or the controller is disconnected, all that the object published is withdrawn and it is destroyed.
#pragma once

#include <Library/DevicePathLib.h>
#include <Protocol/DriverBinding.h>

// What the caller wants behind the controller: null for everything, an end node for no child at all.
using RemainingPath = const EFI_DEVICE_PATH_PROTOCOL*;

class Driver {
 public:
  [[nodiscard]] EFI_HANDLE Controller() const { return Handle; }
  [[nodiscard]] const EFI_DEVICE_PATH_PROTOCOL* ControllerPath() const { return DevicePathOfHandle(Handle); }

 protected:
  // Installs protocols on the controller itself. The interfaces must live as long as this object.
  template <typename... Protocols>
  EFI_STATUS Publish(const Protocols*... Interfaces) {
    return Add({Handle, nullptr, {{{&Protocols::Guid, Interfaces}...}}});
  }

  // Makes a child with the controller's path followed by Nodes; already-started when that child exists.
  template <typename... Protocols>
  EFI_STATUS AddChild(const EFI_DEVICE_PATH_PROTOCOL* Nodes, const Protocols*... Interfaces) {
    return AddChildWith(Nodes, {{{&Protocols::Guid, Interfaces}...}});
  }

  [[nodiscard]] bool HasChild(const EFI_DEVICE_PATH_PROTOCOL* Nodes) const;
  [[nodiscard]] bool HasChildren() const;

  // Withdraws the children and the published protocols, which stops the drivers that use them.
  EFI_STATUS WithdrawAll();

  [[nodiscard]] void* ConsumedInterface() const { return Interface; }

 private:
  friend class DriverBinding;

  struct INTERFACE {
    const EFI_GUID* Guid;
    const void* Interface;
  };
  using INTERFACES = std::array<INTERFACE, 3>;

  struct PUBLICATION {
    EFI_HANDLE Handle;
    DevicePathPtr ChildPath;  // null on the controller itself
    INTERFACES Interfaces;
  };

  EFI_STATUS AddChildWith(const EFI_DEVICE_PATH_PROTOCOL* Nodes, const INTERFACES& Interfaces);
  EFI_STATUS Add(PUBLICATION Publication);
  EFI_STATUS Withdraw(UINTN Index);
  EFI_STATUS RemoveChild(EFI_HANDLE Child);
  void LinkChild(const PUBLICATION& Publication) const;

  class DriverBinding* Binding = nullptr;
  Driver* Next = nullptr;
  EFI_HANDLE Handle = nullptr;
  void* Interface = nullptr;
  PoolVector<PUBLICATION> Publications;
};

// A driver that takes over one protocol of its controller.
template <typename Protocol>
class DriverOn : public Driver {
 public:
  using Consumed = Protocol;

  [[nodiscard]] Protocol* Parent() const { return static_cast<Protocol*>(ConsumedInterface()); }
};

// A driver's class with its type erased.
struct DRIVER_CLASS {
  const EFI_GUID* Consumes;
  bool (*Supports)(EFI_HANDLE Controller, void* Interface, RemainingPath Remaining);
  Driver* (*Create)();
  void (*Destroy)(Driver* Instance);
  EFI_STATUS (*Start)(Driver* Instance, RemainingPath Remaining);
  EFI_STATUS (*Resume)(Driver* Instance, RemainingPath Remaining);
};

EFI_STATUS InstallDriverClass(const DRIVER_CLASS& Class);

template <typename T>
EFI_STATUS InstallDriver() {
  DRIVER_CLASS Class{
      .Consumes = &T::Consumed::Guid,
      .Supports = [](EFI_HANDLE Controller, void* Interface, RemainingPath Remaining) -> bool {
        return T::Supports(Controller, *static_cast<typename T::Consumed*>(Interface), Remaining);
      },
      .Create = []() -> Driver* {
        void* Block = PoolAllocateZeroed(sizeof(T));
        return Block == nullptr ? nullptr : new (Block) T();
      },
      .Destroy = [](Driver* Instance) { PoolDeleter{}(static_cast<T*>(Instance)); },
      .Start = [](Driver* Instance, RemainingPath Remaining) { return static_cast<T*>(Instance)->Start(Remaining); },
      .Resume = nullptr,
  };
  if constexpr (requires { &T::Resume; }) {
    Class.Resume = [](Driver* Instance, RemainingPath Remaining) {
      return static_cast<T*>(Instance)->Resume(Remaining);
    };
  }
  return InstallDriverClass(Class);
}
