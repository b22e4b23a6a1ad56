// The rules of OpenProtocol. The openings are also the only record of which driver manages which controller.
#include "Core/Openings.h"

#include <algorithm>
#include <optional>

#include "Core/Connect.h"
#include "Core/Events.h"

namespace Core {
namespace {

constexpr UINT32 BY_CHILD = EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER;
constexpr UINT32 BY_DRIVER = EFI_OPEN_PROTOCOL_BY_DRIVER;
constexpr UINT32 EXCLUSIVE = EFI_OPEN_PROTOCOL_EXCLUSIVE;

// An interface has at most one opening with either of these.
constexpr UINT32 CLAIMS = BY_DRIVER | EXCLUSIVE;

std::optional<OPENING> FirstOpening(EFI_HANDLE Handle, const EFI_GUID& Protocol, UINT32 Attributes) {
  const TplLock Lock{TPL_NOTIFY};
  if (const INTERFACE* Interface = FindInterface(Handle, Protocol)) {
    for (const OPENING& Opening : Interface->Openings) {
      if ((Opening.Attributes & Attributes) != 0) {
        return Opening;
      }
    }
  }
  return std::nullopt;
}

bool IsValidOpening(EFI_HANDLE Handle, const OPENING& Opening) {
  switch (Opening.Attributes) {
    case EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL:
    case EFI_OPEN_PROTOCOL_GET_PROTOCOL:
    case EFI_OPEN_PROTOCOL_TEST_PROTOCOL: return true;
    case EXCLUSIVE: return IsHandle(Opening.AgentHandle);
    case BY_DRIVER:
    case BY_DRIVER | EXCLUSIVE: return IsHandle(Opening.AgentHandle) && IsHandle(Opening.ControllerHandle);
    case BY_CHILD:
      return Opening.ControllerHandle != Handle && IsHandle(Opening.AgentHandle) && IsHandle(Opening.ControllerHandle);
    default: return false;
  }
}

// Whether a claim can be granted. An exclusive one displaces a driver's.
EFI_STATUS MakeWayFor(const OPENING& Claim, EFI_HANDLE Handle, const EFI_GUID& Protocol) {
  const auto Rival = FirstOpening(Handle, Protocol, CLAIMS);
  if (!Rival) {
    return EFI_SUCCESS;
  }
  if (Rival->AgentHandle == Claim.AgentHandle && Rival->Attributes == Claim.Attributes &&
      (Claim.Attributes & BY_DRIVER) != 0) {
    return EFI_ALREADY_STARTED;
  }
  const bool Displaces = (Claim.Attributes & EXCLUSIVE) != 0 && (Rival->Attributes & EXCLUSIVE) == 0;
  return Displaces && !EFI_ERROR(EvictDriver(Handle, Protocol)) ? EFI_SUCCESS : EFI_ACCESS_DENIED;
}

EFI_STATUS Record(INTERFACE& Interface, const OPENING& New) {
  for (OPENING& Old : Interface.Openings) {
    if (Old.AgentHandle == New.AgentHandle && Old.ControllerHandle == New.ControllerHandle &&
        Old.Attributes == New.Attributes) {
      ++Old.OpenCount;
      return EFI_SUCCESS;
    }
  }
  return Interface.Openings.Append(New) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

// The interface for OpenProtocol and HandleProtocol, to be called under the lock. Drivers ask HandleProtocol thousands
// of times in a boot, so this is written into each caller rather than called.
[[gnu::always_inline]] inline EFI_STATUS Look(EFI_HANDLE Handle, const EFI_GUID& Protocol, void** Interface,
                                              INTERFACE*& Found) {
  const HANDLE* Owner = FindHandle(Handle);
  if (Owner == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  Found = Owner->Find(Protocol);
  if (Interface != nullptr) {
    *Interface = Found != nullptr ? Found->Pointer : nullptr;
  }
  return Found != nullptr ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

}  // namespace

EFI_STATUS CollectParties(EFI_HANDLE Handle, UINT32 Attribute, EFI_HANDLE Agent, EFI_HANDLE OPENING::*Party,
                          PoolVector<EFI_HANDLE>& Found) {
  const TplLock Lock{TPL_NOTIFY};
  const HANDLE* Owner = FindHandle(Handle);
  if (Owner == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  for (const INTERFACE& Interface : Owner->Interfaces()) {
    for (const OPENING& Opening : Interface.Openings) {
      const bool Wanted = (Opening.Attributes & Attribute) != 0 && (Agent == nullptr || Opening.AgentHandle == Agent) &&
                          std::ranges::find(Found, Opening.*Party) == Found.end();
      if (Wanted && !Found.Append(Opening.*Party)) {
        return EFI_OUT_OF_RESOURCES;
      }
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS EvictDriver(EFI_HANDLE Handle, const EFI_GUID& Protocol) {
  if (const auto Driver = FirstOpening(Handle, Protocol, BY_DRIVER)) {
    RETURN_IF_ERROR(DisconnectController(Handle, Driver->AgentHandle, nullptr));
  }
  return FirstOpening(Handle, Protocol, BY_DRIVER) ? EFI_ACCESS_DENIED : EFI_SUCCESS;
}

bool IsHeld(EFI_HANDLE Handle, const EFI_GUID& Protocol) {
  return FirstOpening(Handle, Protocol, CLAIMS | BY_CHILD).has_value();
}

void CloseAllOf(EFI_HANDLE Agent) {
  const TplLock Lock{TPL_NOTIFY};
  for (const HANDLE& Handle : Handles()) {
    for (INTERFACE& Interface : Handle.Interfaces()) {
      Interface.Openings.RemoveIf([&](const OPENING& Opening) { return Opening.AgentHandle == Agent; });
    }
  }
}

// The busiest service: it is OpenProtocol by handle, without an agent and so without a record.
EFI_STATUS HandleProtocol(EFI_HANDLE Handle, const EFI_GUID* Protocol, void** Interface) {
  if (Protocol == nullptr || Interface == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const TplLock Lock{TPL_NOTIFY};
  INTERFACE* Found = nullptr;
  return Look(Handle, *Protocol, Interface, Found);
}

EFI_STATUS OpenProtocol(EFI_HANDLE Handle, const EFI_GUID* Protocol, void** Interface, EFI_HANDLE Agent,
                        EFI_HANDLE Controller, UINT32 Attributes) {
  const OPENING Opening{Agent, Controller, Attributes, 1};
  const bool OnlyTest = Attributes == EFI_OPEN_PROTOCOL_TEST_PROTOCOL;
  if (Protocol == nullptr || (Interface == nullptr && !OnlyTest) || !IsValidOpening(Handle, Opening)) {
    return EFI_INVALID_PARAMETER;
  }
  const EFI_STATUS Status = (Attributes & CLAIMS) != 0 ? MakeWayFor(Opening, Handle, *Protocol) : EFI_SUCCESS;
  if (Status == EFI_ACCESS_DENIED) {
    return Status;
  }

  const TplLock Lock{TPL_NOTIFY};
  INTERFACE* Found = nullptr;
  RETURN_IF_ERROR(Look(Handle, *Protocol, OnlyTest ? nullptr : Interface, Found));
  return Status == EFI_SUCCESS && Agent != nullptr ? Record(*Found, Opening) : Status;
}

EFI_STATUS CloseProtocol(EFI_HANDLE Handle, const EFI_GUID* Protocol, EFI_HANDLE Agent, EFI_HANDLE Controller) {
  const TplLock Lock{TPL_NOTIFY};
  if (Protocol == nullptr || !IsHandle(Handle) || !IsHandle(Agent) ||
      (Controller != nullptr && !IsHandle(Controller))) {
    return EFI_INVALID_PARAMETER;
  }
  INTERFACE* Interface = FindInterface(Handle, *Protocol);
  if (Interface == nullptr) {
    return EFI_NOT_FOUND;
  }
  const UINTN Before = Interface->Openings.size();
  Interface->Openings.RemoveIf(
      [&](const OPENING& Opening) { return Opening.AgentHandle == Agent && Opening.ControllerHandle == Controller; });
  return Interface->Openings.size() < Before ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS OpenProtocolInformation(EFI_HANDLE Handle, const EFI_GUID* Protocol, OPENING** Entries, UINTN* Count) {
  if (Protocol == nullptr || Entries == nullptr || Count == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const TplLock Lock{TPL_NOTIFY};
  const INTERFACE* Interface = FindInterface(Handle, *Protocol);
  if (Interface == nullptr) {
    return EFI_NOT_FOUND;
  }
  // The caller frees the block also when it is empty.
  *Entries = PoolNewArray<OPENING>(Interface->Openings.size()).release();
  if (*Entries == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  std::ranges::copy(Interface->Openings, *Entries);
  *Count = Interface->Openings.size();
  return EFI_SUCCESS;
}

}  // namespace Core
