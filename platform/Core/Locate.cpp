// Searches give handles in the order of their creation; a registration gives them in the order of installation.
#include "Core/Locate.h"

#include <Library/BaseMemoryLib.h>
#include <Library/DevicePathLib.h>
#include <Library/MathLib.h>

#include "Core/Events.h"
#include "Core/Handles.h"
#include "Core/Token.h"

namespace Core {
namespace {

struct REGISTRATION {
  static constexpr UINTN SIGNATURE = Signature32("Rgst");

  EFI_GUID Protocol;
  EFI_EVENT Event;
  void* Token = NewToken();
  UINTN LastSeen = 0;  // The serial of an interface. Starting at none, it also yields those installed before it.
  UINTN Signature = SIGNATURE;
  LIST_NODE Link{};
};

LIST_NODE mRegistrations = EmptyList(mRegistrations);

struct MATCH {
  EFI_HANDLE Handle = nullptr;
  const INTERFACE* Interface = nullptr;
};

// The oldest interface that a registration has not yet given; with Consume it then has.
MATCH NextUnseen(const void* Token, bool Consume) {
  auto* Registration =
      RecordsOf<REGISTRATION>(mRegistrations).Find([&](const REGISTRATION& Each) { return Each.Token == Token; });
  if (Registration == nullptr) {
    return {};
  }
  MATCH Oldest;
  for (const INTERFACE& Interface : InterfacesOf(Registration->Protocol)) {
    if (Interface.Serial > Registration->LastSeen &&
        (Oldest.Interface == nullptr || Interface.Serial < Oldest.Interface->Serial)) {
      Oldest = {Interface.Owner->Token, &Interface};
    }
  }
  if (Consume && Oldest.Interface != nullptr) {
    Registration->LastSeen = Oldest.Interface->Serial;
  }
  return Oldest;
}

// Stores as many of the matching handles as fit, and counts them all.
UINTN Search(EFI_LOCATE_SEARCH_TYPE How, const EFI_GUID* Protocol, const void* Registration,
             std::span<EFI_HANDLE> Found) {
  UINTN Count = 0;
  const auto Add = [&](EFI_HANDLE Handle) {
    if (Count++ < Found.size()) {
      Found[Count - 1] = Handle;
    }
  };
  if (How == ByRegisterNotify) {
    if (const MATCH Next = NextUnseen(Registration, !Found.empty()); Next.Interface != nullptr) {
      Add(Next.Handle);
    }
    return Count;
  }
  if (How == AllHandles) {
    for (const HANDLE& Handle : Handles()) {
      Add(Handle.Token);
    }
  } else {
    for (const INTERFACE& Interface : InterfacesOf(*Protocol)) {
      Add(Interface.Owner->Token);
    }
  }
  return Count;
}

bool IsValidSearch(EFI_LOCATE_SEARCH_TYPE How, const EFI_GUID* Protocol, const void* Registration) {
  return How == AllHandles || (How == ByProtocol && Protocol != nullptr) ||
         (How == ByRegisterNotify && Registration != nullptr);
}

// Whether two nodes hold the same bytes. The headers come first: once they match, both nodes have the same length,
// and neither is read beyond its end.
bool SameNode(const EFI_DEVICE_PATH_PROTOCOL* Left, const EFI_DEVICE_PATH_PROTOCOL* Right) {
  const UINTN Size = DevicePathNodeSize(Left);
  return UnalignedRead32(Left) == UnalignedRead32(Right) && BytesEqual(BytesAt(Left, Size), BytesAt(Right, Size));
}

// What follows Prefix in the first instance of Path; null when that does not begin with it.
const EFI_DEVICE_PATH_PROTOCOL* Behind(const EFI_DEVICE_PATH_PROTOCOL* Prefix, const EFI_DEVICE_PATH_PROTOCOL* Path) {
  for (const auto* Node : NodesOf(Prefix)) {
    if (DevicePathIsEndType(Path) || !SameNode(Node, Path)) {
      return nullptr;
    }
    Path = DevicePathNextNode(Path);
  }
  return Path;
}

}  // namespace

void SignalRegistrations(const EFI_GUID& Protocol) {
  for (REGISTRATION& Registration : RecordsOf<REGISTRATION>(mRegistrations)) {
    // A registration ends when its event is closed, which only shows here.
    if (Registration.Protocol == Protocol && EFI_ERROR(SignalEvent(Registration.Event))) {
      ListRemoveEntry(&Registration.Link);
      PoolFree(&Registration);
    }
  }
}

EFI_STATUS RegisterProtocolNotify(const EFI_GUID* Protocol, EFI_EVENT Event, void** Registration) {
  if (Protocol == nullptr || Event == nullptr || Registration == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  auto Record = PoolNew<REGISTRATION>(*Protocol, Event);
  if (!Record) {
    return EFI_OUT_OF_RESOURCES;
  }
  *Registration = Record->Token;
  const TplLock Lock{TPL_NOTIFY};
  ListInsertTail(&mRegistrations, &Record.release()->Link);
  return EFI_SUCCESS;
}

EFI_STATUS LocateProtocol(const EFI_GUID* Protocol, void* Registration, void** Interface) {
  if (Protocol == nullptr || Interface == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const TplLock Lock{TPL_NOTIFY};
  const INTERFACE* Found =
      Registration != nullptr ? NextUnseen(Registration, true).Interface : InterfacesOf(*Protocol).First();
  *Interface = Found != nullptr ? Found->Pointer : nullptr;
  return Found != nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS LocateHandle(EFI_LOCATE_SEARCH_TYPE How, const EFI_GUID* Protocol, void* Registration, UINTN* Size,
                        EFI_HANDLE* Buffer) {
  if (!IsValidSearch(How, Protocol, Registration) || Size == nullptr || (*Size != 0 && Buffer == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  const TplLock Lock{TPL_NOTIFY};
  const std::span Room{Buffer, *Size / sizeof(EFI_HANDLE)};
  const UINTN Count = Search(How, Protocol, Registration, Room);
  if (Count == 0) {
    return EFI_NOT_FOUND;
  }
  *Size = Count * sizeof(EFI_HANDLE);
  return Count > Room.size() ? EFI_BUFFER_TOO_SMALL : EFI_SUCCESS;
}

EFI_STATUS LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE How, const EFI_GUID* Protocol, void* Registration, UINTN* Count,
                              EFI_HANDLE** Buffer) {
  if (!IsValidSearch(How, Protocol, Registration) || Count == nullptr || Buffer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Count = 0;
  *Buffer = nullptr;
  const TplLock Lock{TPL_NOTIFY};
  PoolVector<EFI_HANDLE> Found;
  if (!Found.Resize(Search(How, Protocol, Registration, {}))) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (Found.empty()) {
    return EFI_NOT_FOUND;
  }
  *Count = Search(How, Protocol, Registration, Found);
  *Buffer = Found.Release();
  return EFI_SUCCESS;
}

EFI_STATUS LocateDevicePath(const EFI_GUID* Protocol, const EFI_DEVICE_PATH_PROTOCOL** Path, EFI_HANDLE* Device) {
  if (Protocol == nullptr || Path == nullptr || *Path == nullptr || Device == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const TplLock Lock{TPL_NOTIFY};
  // Nearly every caller asks for the handles of the paths themselves.
  const bool OfPaths = *Protocol == EFI_DEVICE_PATH_PROTOCOL::Guid;
  const EFI_DEVICE_PATH_PROTOCOL* Deepest = nullptr;
  for (const INTERFACE& Interface : InterfacesOf(*Protocol)) {
    const INTERFACE* Own = OfPaths ? &Interface : Interface.Owner->Find(EFI_DEVICE_PATH_PROTOCOL::Guid);
    if (Own == nullptr || Own->Pointer == nullptr) {
      continue;
    }
    const auto* Rest = Behind(static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(Own->Pointer), *Path);
    if (AddressOf(Rest) > AddressOf(Deepest)) {
      Deepest = Rest;
      *Device = Interface.Owner->Token;
    }
  }
  if (Deepest == nullptr) {
    return EFI_NOT_FOUND;
  }
  *Path = Deepest;
  return EFI_SUCCESS;
}

}  // namespace Core
