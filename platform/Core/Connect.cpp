// The UEFI driver model. Drivers are called at the caller's level, and may make and destroy handles as they go.
#include "Core/Connect.h"

#include <Library/DevicePathLib.h>
#include <Protocol/DriverBinding.h>

#include "Core/Events.h"
#include "Core/Openings.h"

namespace Core {
namespace {

using BINDING = EFI_DRIVER_BINDING_PROTOCOL;

struct CANDIDATE {
  EFI_HANDLE Driver;
  UINT64 Rank;
  BINDING* Binding;
};

// The drivers that the caller names come first, in its order, and then the others by version.
UINT64 RankOf(EFI_HANDLE Driver, const BINDING& Binding, const EFI_HANDLE* Preferred) {
  for (UINTN Index = 0; Preferred != nullptr && Preferred[Index] != nullptr; ++Index) {
    if (Preferred[Index] == Driver || Preferred[Index] == Binding.ImageHandle) {
      return MAX_UINT64 - Index;
    }
  }
  return Binding.Version;
}

BINDING* BindingOf(EFI_HANDLE Driver) {
  return static_cast<BINDING*>(InterfaceOn(Driver, BINDING::Guid));
}

// Connecting all controllers ranks the same drivers again and again. Without preferred drivers the ranking depends on
// the bindings alone, so it is kept until one of them comes, goes or is replaced.
EFI_STATUS RankDrivers(const EFI_HANDLE* Preferred, PoolVector<CANDIDATE>& Candidates) {
  constexpr UINTN NOT_KEPT = MAX_UINTN;
  static UINTN mKeptAt = NOT_KEPT;
  [[clang::no_destroy]] static PoolVector<CANDIDATE> mKept;  // The core never ends.

  const TplLock Lock{TPL_NOTIFY};
  const UINTN Now = ChangesOf(BINDING::Guid);
  if (Preferred != nullptr || Now != mKeptAt) {
    mKeptAt = NOT_KEPT;
    mKept.Truncate(0);
    for (const INTERFACE& Interface : InterfacesOf(BINDING::Guid)) {
      auto* Binding = static_cast<BINDING*>(Interface.Pointer);
      if (Binding == nullptr) {
        continue;
      }
      const EFI_HANDLE Driver = Interface.Owner->Token;
      if (!mKept.Append({Driver, RankOf(Driver, *Binding, Preferred), Binding})) {
        return EFI_OUT_OF_RESOURCES;
      }
      for (UINTN Index = mKept.size() - 1; Index > 0 && mKept[Index - 1].Rank < mKept[Index].Rank; --Index) {
        std::swap(mKept[Index - 1], mKept[Index]);
      }
    }
    mKeptAt = Preferred == nullptr ? Now : NOT_KEPT;
  }
  return Candidates.AppendAll(mKept) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS StartDrivers(EFI_HANDLE Controller, const EFI_HANDLE* Preferred, const EFI_DEVICE_PATH_PROTOCOL* Remaining) {
  // A driver may take away what another has installed, the binding of a driver among it.
  const UINTN Ranked = Withdrawals();
  PoolVector<CANDIDATE> Candidates;
  RETURN_IF_ERROR(RankDrivers(Preferred, Candidates));

  bool Connected = Remaining != nullptr && DevicePathIsEnd(Remaining);
  for (UINTN Index = 0; Index < Candidates.size();) {
    const CANDIDATE& Candidate = Candidates[Index];
    BINDING* Binding = Withdrawals() == Ranked ? Candidate.Binding : BindingOf(Candidate.Driver);
    if (Binding == nullptr || EFI_ERROR(Binding->Supported(Binding, Controller, Remaining))) {
      ++Index;
      continue;
    }
    Connected |= !EFI_ERROR(Binding->Start(Binding, Controller, Remaining));
    // What this driver has installed may be what an earlier one was missing.
    Candidates.RemoveAt(Index);
    Index = 0;
  }
  return Connected ? EFI_SUCCESS : EFI_NOT_FOUND;
}

bool Contains(std::span<const EFI_HANDLE> Handles, EFI_HANDLE Handle) {
  return std::ranges::find(Handles, Handle) != Handles.end();
}

EFI_STATUS CollectDrivers(EFI_HANDLE Controller, EFI_HANDLE Only, PoolVector<EFI_HANDLE>& Drivers) {
  return CollectParties(Controller, EFI_OPEN_PROTOCOL_BY_DRIVER, Only, &OPENING::AgentHandle, Drivers);
}

EFI_STATUS CollectChildren(EFI_HANDLE Controller, EFI_HANDLE OfDriver, PoolVector<EFI_HANDLE>& Children) {
  return CollectParties(Controller, EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER, OfDriver, &OPENING::ControllerHandle,
                        Children);
}

EFI_STATUS StopDriver(EFI_HANDLE Controller, EFI_HANDLE Driver, EFI_HANDLE OnlyChild) {
  // Stopping one driver can take others with it, and the controller too.
  PoolVector<EFI_HANDLE> StillManaging;
  if (!IsHandle(Controller)) {
    return EFI_SUCCESS;
  }
  RETURN_IF_ERROR(CollectDrivers(Controller, Driver, StillManaging));
  PoolVector<EFI_HANDLE> Children;
  RETURN_IF_ERROR(CollectChildren(Controller, Driver, Children));
  if (StillManaging.empty() || (OnlyChild != nullptr && !Contains(Children, OnlyChild))) {
    return EFI_SUCCESS;
  }

  BINDING* Binding = BindingOf(Driver);
  if (Binding == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (OnlyChild != nullptr && Children.size() > 1) {
    return Binding->Stop(Binding, Controller, 1, &OnlyChild);
  }
  if (!Children.empty()) {
    RETURN_IF_ERROR(Binding->Stop(Binding, Controller, Children.size(), Children.data()));
  }
  return Binding->Stop(Binding, Controller, 0, nullptr);
}

}  // namespace

EFI_STATUS ConnectController(EFI_HANDLE Controller, const EFI_HANDLE* PreferredDrivers,
                             const EFI_DEVICE_PATH_PROTOCOL* RemainingPath, BOOLEAN Recursive) {
  if (!IsHandle(Controller)) {
    return EFI_INVALID_PARAMETER;
  }
  const EFI_STATUS Status = StartDrivers(Controller, PreferredDrivers, RemainingPath);
  if (Recursive) {
    PoolVector<EFI_HANDLE> Children;
    RETURN_IF_ERROR(CollectChildren(Controller, nullptr, Children));
    for (EFI_HANDLE Child : Children) {
      ConnectController(Child, nullptr, nullptr, true);
    }
  }
  return Status;
}

EFI_STATUS DisconnectController(EFI_HANDLE Controller, EFI_HANDLE Driver, EFI_HANDLE Child) {
  if ((Driver != nullptr && !IsHandle(Driver)) || (Child != nullptr && !IsHandle(Child))) {
    return EFI_INVALID_PARAMETER;
  }
  PoolVector<EFI_HANDLE> Drivers;
  RETURN_IF_ERROR(CollectDrivers(Controller, Driver, Drivers));
  EFI_STATUS Result = EFI_SUCCESS;
  for (EFI_HANDLE Each : Drivers) {
    if (const EFI_STATUS Status = StopDriver(Controller, Each, Child); EFI_ERROR(Status)) {
      Result = Status;
    }
  }
  return Result;
}

}  // namespace Core
