// Installing and locating PPIs, and matching them with notifies.
#include "Pei/Ppi/Ppi.h"

#include <Library/DebugLib.h>
#include <Library/PeiServicesTablePointerLib.h>

#include <algorithm>

namespace Ostrel {
namespace {

constexpr INTN TOP_SLOT = MAX_PPI_SLOTS - 1;

const EFI_PEI_PPI_DESCRIPTOR& PpiAt(const PPI_REGISTRY& Registry, INTN Slot) {
  return *static_cast<const EFI_PEI_PPI_DESCRIPTOR*>(Registry.Slots[Slot]);
}

const EFI_PEI_NOTIFY_DESCRIPTOR& NotifyAt(const PPI_REGISTRY& Registry, INTN Slot) {
  return *static_cast<const EFI_PEI_NOTIFY_DESCRIPTOR*>(Registry.Slots[Slot]);
}

bool IsFull(const PPI_REGISTRY& Registry) {
  return Registry.PpiCount > Registry.NotifyBottom;
}

bool Has(const auto& Descriptor, UINTN Flags) {
  return (Descriptor.Flags & Flags) != 0;
}

// Matches the notifies from slot NotifyFrom down to above NotifyTo with the PPIs from slot PpiFrom up to below PpiTo.
void InvokeNotifies(const PPI_REGISTRY& Registry, INTN PpiFrom, INTN PpiTo, INTN NotifyFrom, INTN NotifyTo) {
  // A notify that registers a dispatch notify shifts the callbacks' slots, so the descriptors are taken first.
  const EFI_PEI_NOTIFY_DESCRIPTOR* Notifies[MAX_PPI_SLOTS];
  UINTN Count = 0;
  for (INTN Slot = NotifyFrom; Slot > NotifyTo; --Slot) {
    Notifies[Count++] = &NotifyAt(Registry, Slot);
  }

  for (const EFI_PEI_NOTIFY_DESCRIPTOR* Notify : std::span{Notifies, Count}) {
    for (INTN Slot = PpiFrom; Slot < PpiTo; ++Slot) {
      if (const EFI_PEI_PPI_DESCRIPTOR& Ppi = PpiAt(Registry, Slot); *Ppi.Guid == *Notify->Guid) {
        DEBUG(ERRLVL_INFO, "Notify: PPI Guid: %g, Peim notify entry point: %p\n", Ppi.Guid,
              reinterpret_cast<UINTN>(Notify->Notify));
        Notify->Notify(GetServicesPointer(), Notify, Ppi.Ppi);
      }
    }
  }
}

void InvokeCallbacks(const PPI_REGISTRY& Registry, INTN PpiFrom, INTN PpiTo) {
  InvokeNotifies(Registry, PpiFrom, PpiTo, Registry.DispatchNotifyBottom, Registry.NotifyBottom);
}

// Appends a list below the callbacks, whatever the kinds of its entries.
EFI_STATUS NotifyListStore(PPI_REGISTRY& Registry, const EFI_PEI_NOTIFY_DESCRIPTOR* Entry) {
  const INTN First = Registry.NotifyBottom;
  do {
    if (IsFull(Registry)) {
      return EFI_OUT_OF_RESOURCES;
    }
    if (!Has(*Entry, EFI_PEI_PPI_DESCRIPTOR_NOTIFY_CALLBACK | EFI_PEI_PPI_DESCRIPTOR_NOTIFY_DISPATCH)) {
      Registry.NotifyBottom = First;
      DEBUG(ERRLVL_ERROR, "ERROR -> InstallNotify: %g %p\n", Entry->Guid, reinterpret_cast<UINTN>(Entry->Notify));
      return EFI_INVALID_PARAMETER;
    }
    Registry.Slots[Registry.NotifyBottom--] = Entry;
    DEBUG(ERRLVL_INFO, "Register PPI Notify: %g\n", Entry->Guid);
  } while (!Has(*Entry++, EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST));
  return EFI_SUCCESS;
}

// Lifts the dispatch notifies from slot First down into their own area, and returns how many there were.
INTN DispatchNotifiesLift(PPI_REGISTRY& Registry, INTN First) {
  const INTN OldBottom = Registry.DispatchNotifyBottom;
  for (INTN Slot = First; Slot > Registry.NotifyBottom; --Slot) {
    if (const auto& Notify = NotifyAt(Registry, Slot); Has(Notify, EFI_PEI_PPI_DESCRIPTOR_NOTIFY_DISPATCH)) {
      std::shift_left(Registry.Slots + Slot, Registry.Slots + Registry.DispatchNotifyBottom + 1, 1);
      Registry.Slots[Registry.DispatchNotifyBottom--] = &Notify;
    }
  }
  return OldBottom - Registry.DispatchNotifyBottom;
}

}  // namespace

void PpiServicesInit(FOUNDATION_INSTANCE& Instance, const FOUNDATION_INSTANCE* OldInstance) {
  if (OldInstance == nullptr) {
    Instance.Registry.NotifyBottom = TOP_SLOT;
    Instance.Registry.DispatchNotifyBottom = TOP_SLOT;
    Instance.Registry.NotifiesSeenByDispatch = TOP_SLOT;
  }
}

EFI_STATUS FoundationInstallPpi(EFI_PEI_SERVICES** PeiServices, const EFI_PEI_PPI_DESCRIPTOR* PpiList) {
  if (PpiList == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  PPI_REGISTRY& Registry = InstanceOf(PeiServices).Registry;
  const INTN First = Registry.PpiCount;
  const EFI_PEI_PPI_DESCRIPTOR* Entry = PpiList;
  do {
    if (IsFull(Registry)) {
      return EFI_OUT_OF_RESOURCES;
    }
    if (!Has(*Entry, EFI_PEI_PPI_DESCRIPTOR_PPI)) {
      Registry.PpiCount = First;
      DEBUG(ERRLVL_ERROR, "ERROR -> InstallPpi: %g %p\n", Entry->Guid, Entry->Ppi);
      return EFI_INVALID_PARAMETER;
    }
    DEBUG(ERRLVL_INFO, "Install PPI: %g\n", Entry->Guid);
    Registry.Slots[Registry.PpiCount++] = Entry;
  } while (!Has(*Entry++, EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST));

  InvokeCallbacks(Registry, First, Registry.PpiCount);
  return EFI_SUCCESS;
}

EFI_STATUS FoundationReInstallPpi(EFI_PEI_SERVICES** PeiServices, const EFI_PEI_PPI_DESCRIPTOR* OldPpi,
                                  const EFI_PEI_PPI_DESCRIPTOR* NewPpi) {
  if (OldPpi == nullptr || NewPpi == nullptr || !Has(*NewPpi, EFI_PEI_PPI_DESCRIPTOR_PPI)) {
    return EFI_INVALID_PARAMETER;
  }
  PPI_REGISTRY& Registry = InstanceOf(PeiServices).Registry;
  const INTN Index = std::ranges::find(Registry.Slots, Registry.Slots + Registry.PpiCount, OldPpi) - Registry.Slots;
  if (Index == Registry.PpiCount) {
    return EFI_NOT_FOUND;
  }
  DEBUG(ERRLVL_INFO, "Reinstall PPI: %g\n", NewPpi->Guid);
  ASSERT(Index < MAX_PPI_SLOTS, "Index < (INTN)(64U)");
  Registry.Slots[Index] = NewPpi;
  InvokeCallbacks(Registry, Index, Index + 1);
  return EFI_SUCCESS;
}

EFI_STATUS FoundationLocatePpi(EFI_PEI_SERVICES** PeiServices, const EFI_GUID* Guid, UINTN Instance,
                               const EFI_PEI_PPI_DESCRIPTOR** PpiDescriptor, const void** Ppi) {
  const PPI_REGISTRY& Registry = InstanceOf(PeiServices).Registry;
  for (INTN Slot = 0; Slot < Registry.PpiCount; ++Slot) {
    const EFI_PEI_PPI_DESCRIPTOR& Entry = PpiAt(Registry, Slot);
    if (*Entry.Guid != *Guid || Instance-- != 0) {
      continue;
    }
    if (PpiDescriptor != nullptr) {
      *PpiDescriptor = &Entry;
    }
    if (Ppi != nullptr) {
      *Ppi = Entry.Ppi;
    }
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS FoundationNotifyPpi(EFI_PEI_SERVICES** PeiServices, const EFI_PEI_NOTIFY_DESCRIPTOR* NotifyList) {
  if (NotifyList == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  PPI_REGISTRY& Registry = InstanceOf(PeiServices).Registry;
  const INTN First = Registry.NotifyBottom;
  const EFI_STATUS Status = NotifyListStore(Registry, NotifyList);
  const INTN FirstCallback = First - DispatchNotifiesLift(Registry, First);
  RETURN_IF_ERROR(Status);

  InvokeNotifies(Registry, 0, Registry.PpiCount, FirstCallback, Registry.NotifyBottom);
  return EFI_SUCCESS;
}

// New notifies meet the old PPIs before new PPIs meet all of those notifies, so no pair is left out or meets twice.
void RunDispatchNotifies(FOUNDATION_INSTANCE& Instance) {
  PPI_REGISTRY& Registry = Instance.Registry;
  while (true) {
    const INTN PpisSeen = Registry.PpisSeenByDispatch;
    const INTN NotifiesSeen = Registry.NotifiesSeenByDispatch;
    if (NotifiesSeen != Registry.DispatchNotifyBottom) {
      Registry.NotifiesSeenByDispatch = Registry.DispatchNotifyBottom;
      InvokeNotifies(Registry, 0, PpisSeen, NotifiesSeen, Registry.DispatchNotifyBottom);
    } else if (PpisSeen != Registry.PpiCount) {
      Registry.PpisSeenByDispatch = Registry.PpiCount;
      InvokeNotifies(Registry, PpisSeen, Registry.PpiCount, TOP_SLOT, NotifiesSeen);
    } else {
      return;
    }
  }
}

void RebasePpiPointers(const EFI_SEC_PEI_HAND_OFF& SecCoreData, FOUNDATION_INSTANCE& Instance) {
  // Answers whether the pointer was one into temporary memory.
  const auto Rebase = [&]<typename T>(const T*& Pointer) {
    const bool InHeap = LiesIn(Pointer, SecCoreData.PeiTemporaryRamBase, SecCoreData.PeiTemporaryRamSize);
    if (!InHeap && !LiesIn(Pointer, SecCoreData.StackBase, SecCoreData.StackSize)) {
      return false;
    }
    Pointer = (InHeap ? Instance.HeapShift : Instance.StackShift).Applied(Pointer);
    return true;
  };

  // A descriptor anywhere else is part of an image, which need not be writable.
  PPI_REGISTRY& Registry = Instance.Registry;
  for (INTN Slot = 0; Slot < Registry.PpiCount; ++Slot) {
    if (Rebase(Registry.Slots[Slot])) {
      auto& Moved = const_cast<EFI_PEI_PPI_DESCRIPTOR&>(PpiAt(Registry, Slot));
      Rebase(Moved.Guid);
      Rebase(Moved.Ppi);
    }
  }
  for (INTN Slot = TOP_SLOT; Slot > Registry.NotifyBottom; --Slot) {
    if (Rebase(Registry.Slots[Slot])) {
      Rebase(const_cast<EFI_PEI_NOTIFY_DESCRIPTOR&>(NotifyAt(Registry, Slot)).Guid);
    }
  }

  Rebase(Instance.SecurityPpi);
  for (VOLUME_RECORD& Volume : Instance.KnownVolumes()) {
    Rebase(Volume.VolumePpi);
  }
}

}  // namespace Ostrel
