// The handle database: which interfaces each handle carries, and who has them open.
//
// The records belong to whoever holds TPL_NOTIFY. A driver that is called meanwhile may change them, so nothing but
// tokens is kept across such a call.
#pragma once

#include <Library/ListLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Uefi/BootServices.h>

namespace Core {

using OPENING = EFI_OPEN_PROTOCOL_INFORMATION_ENTRY;

struct HANDLE;

struct INTERFACE {
  static constexpr UINTN SIGNATURE = Signature32("Intf");

  EFI_GUID Protocol;
  HANDLE* Owner;
  void* Pointer = nullptr;
  UINTN Serial = 0;  // Counts installations, so that a registration knows which it has seen.
  PoolVector<OPENING> Openings{};
  UINTN Signature = SIGNATURE;
  LIST_NODE Link{};
  LIST_NODE ProtocolLink{};  // Among the interfaces of the same protocol.
};

struct HANDLE {
  static constexpr UINTN SIGNATURE = Signature32("Hndl");

  EFI_HANDLE Token;
  LIST_NODE InterfaceList = EmptyList(InterfaceList);
  // A bit for each protocol that the handle carries, chosen by its GUID's first word. Drivers mostly ask a handle for
  // protocols that it lacks, and most of those questions end here, in the caller.
  UINT64 Kinds = 0;
  UINTN Signature = SIGNATURE;
  LIST_NODE Link{};

  static UINT64 KindOf(const EFI_GUID& Protocol) { return UINT64{1} << (Protocol.Data1 % 64); }

  [[nodiscard]] RecordsOf<INTERFACE> Interfaces() const { return RecordsOf<INTERFACE>(InterfaceList); }
  [[nodiscard]] INTERFACE* Find(const EFI_GUID& Protocol) const {
    return (Kinds & KindOf(Protocol)) != 0 ? Search(Protocol) : nullptr;
  }

 private:
  [[nodiscard]] INTERFACE* Search(const EFI_GUID& Protocol) const;
};

// In order of creation.
RecordsOf<HANDLE> Handles();

// The interfaces of one protocol, in the order in which their handles were created. Searches by protocol walk these
// rather than every handle.
using ProtocolInterfaces = RecordsOf<INTERFACE, &INTERFACE::ProtocolLink>;
ProtocolInterfaces InterfacesOf(const EFI_GUID& Protocol);

// These give null when there is none.
HANDLE* FindHandle(EFI_HANDLE Handle);
INTERFACE* FindInterface(EFI_HANDLE Handle, const EFI_GUID& Protocol);

bool IsHandle(EFI_HANDLE Handle);

// Takes the lock itself. Null when the handle lacks the protocol or is no handle.
void* InterfaceOn(EFI_HANDLE Handle, const EFI_GUID& Protocol);

// Counts the interfaces that have been taken away or replaced: while it stands still, a pointer to an interface that
// was looked up stays good.
UINTN Withdrawals();

// Differs from any earlier value once an interface of the protocol has come, gone or been replaced. It is 0 while the
// protocol has no interfaces.
UINTN ChangesOf(const EFI_GUID& Protocol);

EFI_STATUS InstallProtocolInterface(EFI_HANDLE* Handle, const EFI_GUID* Protocol, EFI_INTERFACE_TYPE Type,
                                    const void* Interface);
EFI_STATUS ReinstallProtocolInterface(EFI_HANDLE Handle, const EFI_GUID* Protocol, const void* Old, const void* New);
EFI_STATUS UninstallProtocolInterface(EFI_HANDLE Handle, const EFI_GUID* Protocol, const void* Interface);
EFI_STATUS InstallMultipleProtocolInterfaces(EFI_HANDLE* Handle, ...);
EFI_STATUS UninstallMultipleProtocolInterfaces(EFI_HANDLE Handle, ...);
EFI_STATUS ProtocolsPerHandle(EFI_HANDLE Handle, const EFI_GUID*** Protocols, UINTN* Count);

}  // namespace Core
