// The runtime services table, reset, and the two steps by which an operating system takes over.
#include "Runtime/Runtime.h"

#include <IndustryStandard/Piix4.h>
#include <Library/DebugLib.h>
#include <Library/DxeHobLib.h>
#include <Library/Hardware.h>
#include <Library/IoLib.h>
#include <Library/PeCoffLib.h>
#include <Library/ProtocolLib.h>
#include <Library/TimerLib.h>
#include <Protocol/LoadedImage.h>

#include "Runtime/Clock.h"
#include "Runtime/Variables.h"
#include "Services/Services.h"

namespace Runtime {
namespace {

constexpr UINT16 RESET_CONTROL_PORT = 0xCF9;
constexpr UINT8 RESET_WHOLE_MACHINE = 0x06;

enum class Phase { Boot, Physical, Virtual };

Phase mPhase;
MutableBytes mOwnImage;

// The operating system's map, while SetVirtualAddressMap is at work.
Bytes mVirtualMap;
UINTN mDescriptorSize;

// A cold and a warm reset are the same here: QEMU keeps the contents of memory over either.
void ResetSystem(EFI_RESET_TYPE Type, EFI_STATUS /*Status*/, UINTN /*DataSize*/, const void* /*Data*/) {
  InterruptsDisable();
  if (Type == EfiResetShutdown) {
    AcpiTimerInit(nullptr, nullptr);
    PortWrite16((PciConfigRead32(PIIX4_PM_BASE) & PIIX4_PM_BASE_MASK) + ACPI_PM_CONTROL, ACPI_PM_CONTROL_SLEEP_ENABLE);
  } else {
    PortWrite8(RESET_CONTROL_PORT, RESET_WHOLE_MACHINE);
  }
  CpuHaltForever();
}

EFI_STATUS ConvertPointer(UINTN DebugDisposition, void** Address) {
  if (Address == nullptr || *Address == nullptr) {
    return Address != nullptr && (DebugDisposition & EFI_OPTIONAL_PTR) != 0 ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
  }
  for (UINTN Offset = 0; RangeFits(Offset, sizeof(EFI_MEMORY_DESCRIPTOR), mVirtualMap.size());
       Offset += mDescriptorSize) {
    const auto& Range = *reinterpret_cast<const EFI_MEMORY_DESCRIPTOR*>(&mVirtualMap[Offset]);
    const UINTN Distance = AddressOf(*Address) - Range.PhysicalStart;
    if ((Range.Attribute & EFI_MEMORY_RUNTIME) != 0 && Distance < PagesToSize(Range.NumberOfPages)) {
      *Address = PointerTo(Range.VirtualStart + Distance);
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

// An address that the map does not cover stays as it is.
void* ToVirtual(void* Address) {
  ConvertPointer(EFI_OPTIONAL_PTR, &Address);
  return Address;
}

template <typename T>
void Convert(T*& Pointer) {
  Pointer = PointerTo<T>(AddressOf(ToVirtual(PointerTo(reinterpret_cast<UINTN>(Pointer)))));
}

void ConvertTables() {
  constexpr UINTN SERVICE_COUNT = (sizeof(EFI_RUNTIME_SERVICES) - sizeof(EFI_TABLE_HEADER)) / sizeof(void*);
  for (void*& Service : std::span{reinterpret_cast<void**>(&gRT->Hdr + 1), SERVICE_COUNT}) {
    Convert(Service);
  }
  TableChecksumUpdate(gRT->Hdr);

  Convert(gST->FirmwareVendor);
  Convert(gST->ConfigurationTable);
  Convert(gST->RuntimeServices);
  TableChecksumUpdate(gST->Hdr);
}

// Still runs at physical addresses. Once the image is relocated no pointer in it may be followed, so that comes last.
EFI_STATUS SetVirtualAddressMap(UINTN MapSize, UINTN DescriptorSize, UINT32 DescriptorVersion,
                                const EFI_MEMORY_DESCRIPTOR* VirtualMap) {
  if (mPhase != Phase::Physical) {
    return EFI_UNSUPPORTED;
  }
  if (VirtualMap == nullptr || DescriptorVersion != EFI_MEMORY_DESCRIPTOR_VERSION ||
      DescriptorSize < sizeof(EFI_MEMORY_DESCRIPTOR)) {
    return EFI_INVALID_PARAMETER;
  }
  mVirtualMap = BytesAt(VirtualMap, MapSize);
  mDescriptorSize = DescriptorSize;
  const ScopeExit ForgetMap{[] { mVirtualMap = {}; }};

  void* NewBase = mOwnImage.data();
  if (EFI_ERROR(ConvertPointer(EFI_OPTIONAL_PTR, &NewBase))) {
    return EFI_NO_MAPPING;
  }
  mPhase = Phase::Virtual;
  MoveVariableStores(ToVirtual);
  ConvertTables();
  return mOwnImage.empty() ? EFI_SUCCESS : PeCoffImageRebase(mOwnImage, AddressOf(NewBase));
}

EFI_STATUS Enter(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  // This is the first driver to run, and the settings tell it where the variables are.
  RETURN_IF_ERROR(Services::InstallPcd(Services::VariableStoreFromHob()));
  const auto* Image = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(ImageHandle);
  return Install(MutableBytesAt(Image->ImageBase, Image->ImageSize));
}

constexpr EFI_IMAGE_ENTRY_POINT CONSTRUCTORS[] = {DebugPortLibInit, BootServicesTableInit, RuntimeServicesTableInit,
                                                  HobListInit};

}  // namespace

constinit const DRIVER_IMAGE IMAGE{.Constructors = CONSTRUCTORS, .Entry = Enter};

EFI_STATUS Install(MutableBytes OwnImage) {
  mPhase = Phase::Boot;
  mOwnImage = OwnImage;
  RETURN_IF_ERROR(OpenVariableStores());

  *gRT = {
      .Hdr = gRT->Hdr,
      .GetTime = GetTime,
      .SetTime = SetTime,
      .GetWakeupTime = GetWakeupTime,
      .SetWakeupTime = SetWakeupTime,
      .SetVirtualAddressMap = SetVirtualAddressMap,
      .ConvertPointer = ConvertPointer,
      .GetVariable = GetVariable,
      .GetNextVariableName = GetNextVariableName,
      .SetVariable = SetVariable,
      .GetNextHighMonotonicCount = Unsupported,
      .ResetSystem = ResetSystem,
      .UpdateCapsule = Unsupported,
      .QueryCapsuleCapabilities = Unsupported,
      .QueryVariableInfo = QueryVariableInfo,
  };
  TableChecksumUpdate(gRT->Hdr);

  EFI_EVENT Event = nullptr;
  const auto OnExit = [](EFI_EVENT, void*) { mPhase = Phase::Physical; };
  return gBS->CreateEvent(EVT_SIGNAL_EXIT_BOOT_SERVICES, TPL_NOTIFY, OnExit, nullptr, &Event);
}

bool AtRuntime() {
  return mPhase != Phase::Boot;
}

}  // namespace Runtime
