// All the state of the pre-memory phase.
//
// The foundation starts where there may be no writable image, so it has no variables of its own: one instance lives in
// the frame of FoundationMain, and is copied as plain bytes when the stack moves.
#pragma once

#include <Pi/PeiServices.h>
#include <Ppi/FirmwareVolume.h>
#include <Ppi/Security2.h>

namespace Ostrel {

inline constexpr INTN MAX_PPI_SLOTS = 64;
inline constexpr UINTN PcdOstrelMaxFvSupported = 6;
inline constexpr UINTN MAX_PEIMS_PER_VOLUME = 32;
inline constexpr UINTN DECODED_SECTION_CACHE_SIZE = 16;

// PPIs and notifies share one table of descriptor addresses, and fill it from its two ends:
//
//   0 ... PPIs ... | free | ... callback notifies ... | ... dispatch notifies ... 63
//                   ^     ^                           ^
//            PpiCount     NotifyBottom                DispatchNotifyBottom
//
// A bottom is the slot just below its area, and each area holds its notifies in order of arrival from the top down.
struct PPI_REGISTRY {
  INTN PpiCount;
  INTN NotifyBottom;
  INTN DispatchNotifyBottom;

  // The PPIs below the first and the dispatch notifies above the second have been matched with each other.
  INTN PpisSeenByDispatch;
  INTN NotifiesSeenByDispatch;

  const void* Slots[MAX_PPI_SLOTS];
};

enum class PeimState : UINT8 { NotDispatched, Dispatched, RegisteredForShadow, RanFromMemory };

struct VOLUME_RECORD {
  const EFI_FIRMWARE_VOLUME_HEADER* Header;
  const EFI_PEI_FIRMWARE_VOLUME_PPI* VolumePpi;
  EFI_PEI_FV_HANDLE Handle;

  // The dispatch list, once Scanned. Its first PriorityFileCount entries come from the a-priori file.
  PeimState DispatchState[MAX_PEIMS_PER_VOLUME];
  EFI_PEI_FILE_HANDLE PeimFiles[MAX_PEIMS_PER_VOLUME];
  UINTN PeimCount;
  UINTN PriorityFileCount;
  bool Scanned;
};

// A volume that waits for a PPI that can read its format. Entries never move: the PPI database points into them.
struct PARKED_VOLUME {
  EFI_GUID Format;
  const void* Address;
  UINT32 Size;
  UINTN PlaceInLine;  // From 1 on, and zero once the volume is taken.
  EFI_PEI_NOTIFY_DESCRIPTOR FormatNotify;
};

// The output of the encapsulation sections that were decoded last. An entry without a source is empty.
struct DECODED_SECTION_CACHE {
  struct ENTRY {
    const EFI_COMMON_SECTION_HEADER* Source;
    Bytes Output;
  };

  ENTRY Entries[DECODED_SECTION_CACHE_SIZE];
  UINTN NextSlot;
};

// The file whose turn it is.
struct DISPATCH_CURSOR {
  UINTN CurrentVolumeIndex;
  UINTN CurrentPeimIndex;
  EFI_PEI_FILE_HANDLE CurrentPeimFile;
};

// How far the stack or the heap has moved.
struct MEMORY_SHIFT {
  UINTN Distance;
  bool Up;

  static MEMORY_SHIFT Between(UINTN From, UINTN To) { return {To >= From ? To - From : From - To, To >= From}; }

  UINTN Applied(UINTN Address) const { return Up ? Address + Distance : Address - Distance; }
  template <typename T>
  T* Applied(T* Pointer) const {
    return PointerTo<T>(Applied(AddressOf(Pointer)));
  }
};

struct FOUNDATION_INSTANCE;
using FOUNDATION_MAIN = void (*)(const EFI_SEC_PEI_HAND_OFF* SecCoreData, const EFI_PEI_PPI_DESCRIPTOR* PpiList,
                                 FOUNDATION_INSTANCE* OldInstance);

struct FOUNDATION_INSTANCE {
  static constexpr UINTN SIGNATURE = Signature32("PeiC");

  UINTN Signature;
  EFI_PEI_SERVICES* ServicesPointer;  // Its address is the PeiServices that every module and service is given.
  PPI_REGISTRY Registry;

  UINTN FvCount;
  VOLUME_RECORD Volumes[PcdOstrelMaxFvSupported];
  PARKED_VOLUME ParkedVolumes[PcdOstrelMaxFvSupported];
  UINTN ParkedVolumeCount;

  DISPATCH_CURSOR Cursor;
  bool PeimsWaiting;
  bool PeimRanThisPass;
  bool DispatcherResumed;  // The pass that the move to permanent memory interrupted goes on.

  EFI_HOB_HANDOFF_INFO_TABLE* HobListHead;
  bool MemoryInstallPending;
  bool PeiMemoryInstalled;

  const EFI_PEI_SECURITY2_PPI* SecurityPpi;
  EFI_PEI_SERVICES ServiceTable;
  const EFI_PEI_PPI_DESCRIPTOR* LoadFileDescriptor;

  EFI_PHYSICAL_ADDRESS PermanentMemoryBase;
  UINT64 PermanentMemoryLength;
  EFI_PHYSICAL_ADDRESS PermanentFreeTop;
  MEMORY_SHIFT HeapShift;
  MEMORY_SHIFT StackShift;
  FOUNDATION_MAIN ReloadedMain;

  DECODED_SECTION_CACHE SectionCache;

  EFI_PHYSICAL_ADDRESS FixedTopAddress;
  UINT64* FixedPageBitmap;

  const void* ImageReadCopy;

  std::span<VOLUME_RECORD> KnownVolumes() { return {Volumes, FvCount}; }

  // A resume from S3 must leave the operating system's memory alone, so there images stay in their volumes.
  bool ResumesFromS3() const { return HobListHead->BootMode == BOOT_ON_S3_RESUME; }
  bool LoadsImagesIntoMemory() const { return PeiMemoryInstalled && !ResumesFromS3(); }
};
static_assert(std::is_trivially_copyable_v<FOUNDATION_INSTANCE>);

FOUNDATION_INSTANCE& InstanceOf(EFI_PEI_SERVICES** PeiServices);

// For the services that are not given PeiServices.
FOUNDATION_INSTANCE& CurrentInstance();

inline bool LiesIn(const void* Pointer, EFI_PHYSICAL_ADDRESS Base, UINTN Size) {
  return AddressOf(Pointer) - Base < Size;
}

}  // namespace Ostrel
