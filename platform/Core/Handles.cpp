// Installing and removing interfaces. A handle exists for as long as it carries one.
#include "Core/Handles.h"

#include <Library/DevicePathLib.h>

#include <cstdarg>

#include "Core/Connect.h"
#include "Core/Events.h"
#include "Core/Locate.h"
#include "Core/Openings.h"
#include "Core/Token.h"

namespace Core {
namespace {

LIST_NODE mHandles = EmptyList(mHandles);
UINTN mInstallations;
UINTN mWithdrawals;
UINTN mChanges;

// Nearly every service begins by finding a handle. Tokens are consecutive, so few of them have to share a place here.
HANDLE*& ShortcutTo(EFI_HANDLE Token) {
  static std::array<HANDLE*, 256> mShortcuts;
  return mShortcuts[AddressOf(Token) / TOKEN_STEP % mShortcuts.size()];
}

// Each protocol that some handle carries, with its interfaces, found through a table keyed by the GUID's first word.
struct PROTOCOL {
  static constexpr UINTN SIGNATURE = Signature32("Prtc");

  EFI_GUID Guid;
  PROTOCOL* Next = nullptr;  // Shares its place in the table.
  LIST_NODE Interfaces = EmptyList(Interfaces);
  UINTN Changed = 0;  // The count of all changes when one of its interfaces last came, went or was replaced.
  UINTN Signature = SIGNATURE;
};

PROTOCOL*& BucketOf(const EFI_GUID& Guid) {
  static std::array<PROTOCOL*, 64> mProtocols;
  return mProtocols[Guid.Data1 % mProtocols.size()];
}

// The link that points at the protocol's entry; it holds null when there is none.
PROTOCOL** PlaceFor(const EFI_GUID& Guid) {
  PROTOCOL** Place = &BucketOf(Guid);
  while (*Place != nullptr && (*Place)->Guid != Guid) {
    Place = &(*Place)->Next;
  }
  return Place;
}

PROTOCOL* NewProtocol(const EFI_GUID& Guid) {
  PROTOCOL** Place = PlaceFor(Guid);
  if (*Place == nullptr) {
    *Place = PoolNew<PROTOCOL>(Guid).release();
  }
  return *Place;
}

// After a change among the protocol's interfaces. The protocol leaves the table with its last one.
void NoteChange(const EFI_GUID& Guid) {
  PROTOCOL** Place = PlaceFor(Guid);
  if (*Place == nullptr) {
    return;
  }
  (*Place)->Changed = ++mChanges;
  if (IsListEmpty(&(*Place)->Interfaces)) {
    PROTOCOL* Unused = std::exchange(*Place, (*Place)->Next);
    PoolDeleter{}(Unused);
  }
}

// Behind the last interface of an older handle, which is nearly always the last one.
void Enlist(PROTOCOL& Entry, INTERFACE& Interface) {
  Entry.Changed = ++mChanges;
  const ProtocolInterfaces Others(Entry.Interfaces);
  INTERFACE* Older = Others.Last();
  while (Older != nullptr && AddressOf(Older->Owner->Token) > AddressOf(Interface.Owner->Token)) {
    Older = Others.Before(*Older);
  }
  ListInsertHead(Older != nullptr ? &Older->ProtocolLink : &Entry.Interfaces, &Interface.ProtocolLink);
}

struct PAIR {
  const EFI_GUID* Protocol;
  const void* Interface;
};

// The arguments of the two variadic services.
[[nodiscard]] bool CollectPairs(std::va_list Arguments, PoolVector<PAIR>& Pairs) {
  while (const auto* Protocol = va_arg(Arguments, const EFI_GUID*)) {
    if (!Pairs.Append({Protocol, va_arg(Arguments, const void*)})) {
      return false;
    }
  }
  return true;
}

HANDLE* NewHandle() {
  HANDLE* Handle = PoolNew<HANDLE>(NewToken()).release();
  if (Handle != nullptr) {
    ListInsertTail(&mHandles, &Handle->Link);
    ShortcutTo(Handle->Token) = Handle;
  }
  return Handle;
}

void Publish(INTERFACE& Interface, const void* Pointer) {
  Interface.Pointer = const_cast<void*>(Pointer);
  Interface.Serial = ++mInstallations;
  SignalRegistrations(Interface.Protocol);
}

void Remove(HANDLE& Handle, INTERFACE& Interface) {
  ++mWithdrawals;
  ListRemoveEntry(&Interface.Link);
  ListRemoveEntry(&Interface.ProtocolLink);
  NoteChange(Interface.Protocol);
  PoolDeleter{}(&Interface);
  Handle.Kinds = 0;
  for (const INTERFACE& Other : Handle.Interfaces()) {
    Handle.Kinds |= HANDLE::KindOf(Other.Protocol);
  }
  if (IsListEmpty(&Handle.InterfaceList)) {
    ShortcutTo(Handle.Token) = nullptr;
    ListRemoveEntry(&Handle.Link);
    PoolDeleter{}(&Handle);
  }
}

EFI_STATUS CheckInstalled(EFI_HANDLE Handle, const EFI_GUID* Protocol, const void* Pointer) {
  const TplLock Lock{TPL_NOTIFY};
  if (Protocol == nullptr || !IsHandle(Handle)) {
    return EFI_INVALID_PARAMETER;
  }
  const INTERFACE* Interface = FindInterface(Handle, *Protocol);
  return Interface != nullptr && Interface->Pointer == Pointer ? EFI_SUCCESS : EFI_NOT_FOUND;
}

// Gets everybody to let go of an interface, and then hands its record to Change.
template <typename Action>
EFI_STATUS Withdraw(EFI_HANDLE Handle, const EFI_GUID* Protocol, const void* Pointer, Action Change) {
  RETURN_IF_ERROR(CheckInstalled(Handle, Protocol, Pointer));
  if (EFI_ERROR(EvictDriver(Handle, *Protocol)) || IsHeld(Handle, *Protocol)) {
    ConnectController(Handle, nullptr, nullptr, true);
    return EFI_ACCESS_DENIED;
  }
  const TplLock Lock{TPL_NOTIFY};
  RETURN_IF_ERROR(CheckInstalled(Handle, Protocol, Pointer));
  Change(*FindInterface(Handle, *Protocol));
  return EFI_SUCCESS;
}

// No two handles may have the same device path.
bool IsDuplicatePath(const PAIR& Pair) {
  const auto* Path = static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Pair.Interface);
  EFI_HANDLE Owner = nullptr;
  return *Pair.Protocol == EFI_DEVICE_PATH_PROTOCOL::Guid &&
         !EFI_ERROR(LocateDevicePath(Pair.Protocol, &Path, &Owner)) && DevicePathIsEnd(Path);
}

EFI_STATUS InstallAll(EFI_HANDLE& Handle, std::span<const PAIR> Pairs) {
  // Held throughout, so that no notification sees a handle that is half made.
  const TplLock Lock{TPL_NOTIFY};
  if (std::ranges::any_of(Pairs, IsDuplicatePath)) {
    return EFI_ALREADY_STARTED;
  }
  EFI_HANDLE Target = Handle;
  for (const PAIR& Pair : Pairs) {
    const EFI_STATUS Status = InstallProtocolInterface(&Target, Pair.Protocol, EFI_NATIVE_INTERFACE, Pair.Interface);
    if (EFI_ERROR(Status)) {
      for (const PAIR& Done : std::span{Pairs.data(), &Pair}) {
        Remove(*FindHandle(Target), *FindInterface(Target, *Done.Protocol));
      }
      return Status;
    }
  }
  Handle = Target;
  return EFI_SUCCESS;
}

EFI_STATUS UninstallAll(EFI_HANDLE Handle, std::span<const PAIR> Pairs) {
  // Checked first, because a handle that has lost its last interface cannot be brought back.
  for (const PAIR& Pair : Pairs) {
    if (EFI_ERROR(CheckInstalled(Handle, Pair.Protocol, Pair.Interface))) {
      return EFI_INVALID_PARAMETER;
    }
  }
  for (const PAIR& Pair : Pairs) {
    if (EFI_ERROR(UninstallProtocolInterface(Handle, Pair.Protocol, Pair.Interface))) {
      InstallAll(Handle, {Pairs.data(), &Pair});
      return EFI_INVALID_PARAMETER;
    }
  }
  return EFI_SUCCESS;
}

}  // namespace

// The core's busiest walk: connecting all controllers makes thousands of look-ups. So it steps from record to record,
// and leaves out the check of the whole ring with which a range begins.
INTERFACE* HANDLE::Search(const EFI_GUID& Protocol) const {
  const RecordsOf<INTERFACE> All = Interfaces();
  for (INTERFACE* Interface = All.First(); Interface != nullptr; Interface = All.After(*Interface)) {
    if (Interface->Protocol == Protocol) {
      return Interface;
    }
  }
  return nullptr;
}

RecordsOf<HANDLE> Handles() {
  return RecordsOf<HANDLE>(mHandles);
}

ProtocolInterfaces InterfacesOf(const EFI_GUID& Protocol) {
  static LIST_NODE mNone = EmptyList(mNone);
  const PROTOCOL* Entry = *PlaceFor(Protocol);
  return ProtocolInterfaces(Entry != nullptr ? Entry->Interfaces : mNone);
}

// Handles are listed in the order of their tokens, so a search stops at the first one past the token. A handle has
// the shortcut from its making, and gets it back when it was lost to another that shares the place.
HANDLE* FindHandle(EFI_HANDLE Handle) {
  HANDLE*& Shortcut = ShortcutTo(Handle);
  if (Shortcut != nullptr && Shortcut->Token == Handle) {
    return Shortcut;
  }
  const RecordsOf<HANDLE> All = Handles();
  HANDLE* Record = All.First();
  while (Record != nullptr && AddressOf(Record->Token) < AddressOf(Handle)) {
    Record = All.After(*Record);
  }
  if (Record == nullptr || Record->Token != Handle) {
    return nullptr;
  }
  Shortcut = Record;
  return Record;
}

INTERFACE* FindInterface(EFI_HANDLE Handle, const EFI_GUID& Protocol) {
  const HANDLE* Record = FindHandle(Handle);
  return Record != nullptr ? Record->Find(Protocol) : nullptr;
}

void* InterfaceOn(EFI_HANDLE Handle, const EFI_GUID& Protocol) {
  const TplLock Lock{TPL_NOTIFY};
  const INTERFACE* Interface = FindInterface(Handle, Protocol);
  return Interface != nullptr ? Interface->Pointer : nullptr;
}

UINTN Withdrawals() {
  return mWithdrawals;
}

UINTN ChangesOf(const EFI_GUID& Protocol) {
  const PROTOCOL* Entry = *PlaceFor(Protocol);
  return Entry != nullptr ? Entry->Changed : 0;
}

bool IsHandle(EFI_HANDLE Handle) {
  const TplLock Lock{TPL_NOTIFY};
  return FindHandle(Handle) != nullptr;
}

EFI_STATUS InstallProtocolInterface(EFI_HANDLE* Handle, const EFI_GUID* Protocol, EFI_INTERFACE_TYPE Type,
                                    const void* Interface) {
  if (Handle == nullptr || Protocol == nullptr || Type != EFI_NATIVE_INTERFACE) {
    return EFI_INVALID_PARAMETER;
  }
  const TplLock Lock{TPL_NOTIFY};
  HANDLE* Owner = FindHandle(*Handle);
  if (*Handle != nullptr && (Owner == nullptr || Owner->Find(*Protocol) != nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  PROTOCOL* Entry = NewProtocol(*Protocol);
  auto Record = PoolNew<INTERFACE>(*Protocol, Owner);
  if (Entry != nullptr && Record && Owner == nullptr) {
    Owner = Record->Owner = NewHandle();
  }
  if (Entry == nullptr || !Record || Owner == nullptr) {
    NoteChange(*Protocol);
    return EFI_OUT_OF_RESOURCES;
  }
  *Handle = Owner->Token;
  ListInsertTail(&Owner->InterfaceList, &Record->Link);
  Owner->Kinds |= HANDLE::KindOf(*Protocol);
  Enlist(*Entry, *Record);
  Publish(*Record.release(), Interface);
  return EFI_SUCCESS;
}

EFI_STATUS ReinstallProtocolInterface(EFI_HANDLE Handle, const EFI_GUID* Protocol, const void* Old, const void* New) {
  RETURN_IF_ERROR(Withdraw(Handle, Protocol, Old, [&](INTERFACE& Interface) {
    Interface.Openings.Truncate(0);
    ++mWithdrawals;
    NoteChange(Interface.Protocol);
    Publish(Interface, New);
  }));
  ConnectController(Handle, nullptr, nullptr, true);
  return EFI_SUCCESS;
}

EFI_STATUS UninstallProtocolInterface(EFI_HANDLE Handle, const EFI_GUID* Protocol, const void* Interface) {
  return Withdraw(Handle, Protocol, Interface, [&](INTERFACE& Record) { Remove(*FindHandle(Handle), Record); });
}

EFI_STATUS InstallMultipleProtocolInterfaces(EFI_HANDLE* Handle, ...) {
  if (Handle == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  std::va_list Arguments;
  va_start(Arguments, Handle);
  PoolVector<PAIR> Pairs;
  const bool Collected = CollectPairs(Arguments, Pairs);
  va_end(Arguments);
  return Collected ? InstallAll(*Handle, Pairs) : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS UninstallMultipleProtocolInterfaces(EFI_HANDLE Handle, ...) {
  std::va_list Arguments;
  va_start(Arguments, Handle);
  PoolVector<PAIR> Pairs;
  const bool Collected = CollectPairs(Arguments, Pairs);
  va_end(Arguments);
  return Collected ? UninstallAll(Handle, Pairs) : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS ProtocolsPerHandle(EFI_HANDLE Handle, const EFI_GUID*** Protocols, UINTN* Count) {
  const TplLock Lock{TPL_NOTIFY};
  const HANDLE* Record = FindHandle(Handle);
  if (Record == nullptr || Protocols == nullptr || Count == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  PoolVector<const EFI_GUID*> Found;
  for (const INTERFACE& Interface : Record->Interfaces()) {
    if (!Found.Append(&Interface.Protocol)) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  *Count = Found.size();
  *Protocols = Found.Release();
  return EFI_SUCCESS;
}

}  // namespace Core
