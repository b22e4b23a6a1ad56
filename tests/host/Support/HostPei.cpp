#include "Support/HostPei.h"

#include <Library/PeiServicesLib.h>
#include <Ppi/DxeIpl.h>
#include <Ppi/LoadFile.h>
#include <Ppi/TemporaryRamSupport.h>

#include <sys/mman.h>

#include <algorithm>

#include "Host/Machine.h"
#include "Pei/PeiMain/PeiMain.h"
#include "Reset/Layout.h"
#include "Support/TestImage.h"

namespace {

constexpr EFI_GUID FOUNDATION_FILE = "0B8E5C6D-17A2-4C0E-8F43-5D9A6E21C7B0"_guid;
constexpr EFI_GUID MEMORY_FILE = "0B8E5C6D-17A2-4C0E-8F43-5D9A6E21C7B1"_guid;
constexpr EFI_GUID PAUSING_FILE = "0B8E5C6D-17A2-4C0E-8F43-5D9A6E21C7B2"_guid;
constexpr UINT8 STALE_BYTE = 0xCD;

bool mLoaderEntered;

EFI_STATUS Migrate(EFI_PEI_SERVICES** /*PeiServices*/, EFI_PHYSICAL_ADDRESS From, EFI_PHYSICAL_ADDRESS To, UINTN Size) {
  std::copy_n(PointerTo<UINT8>(From), Size, PointerTo<UINT8>(To));
  std::fill_n(PointerTo<UINT8>(From), Size, STALE_BYTE);
  return EFI_SUCCESS;
}

// The foundation's file holds no image, so the reload comes here and is told that the program itself is the copy.
EFI_STATUS LoadFoundation(const EFI_PEI_LOAD_FILE_PPI* /*This*/, EFI_PEI_FILE_HANDLE File,
                          EFI_PHYSICAL_ADDRESS* ImageAddress, UINT64* /*ImageSize*/, EFI_PHYSICAL_ADDRESS* EntryPoint,
                          UINT32* /*AuthenticationState*/) {
  static const TestImage Headers;
  *ImageAddress = AddressOf(&Headers);
  *EntryPoint = reinterpret_cast<UINTN>(Ostrel::FoundationModuleEntry);
  return static_cast<const EFI_FFS_FILE_HEADER*>(File)->Name == FOUNDATION_FILE ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS EnterLoader(const EFI_DXE_IPL_PPI* /*This*/, EFI_PEI_SERVICES** /*PeiServices*/,
                       EFI_HOB_HANDOFF_INFO_TABLE* /*HobList*/) {
  mLoaderEntered = true;
  PausePei();
}

constexpr EFI_PEI_TEMPORARY_RAM_SUPPORT_PPI MIGRATION{Migrate};
constexpr EFI_PEI_LOAD_FILE_PPI FOUNDATION_LOADER{LoadFoundation};
constexpr EFI_DXE_IPL_PPI DXE_LOADER{EnterLoader};
constexpr EFI_PEI_PPI_DESCRIPTOR RESET_PPIS[] = {
    {EFI_PEI_PPI_DESCRIPTOR_PPI, &MIGRATION.Guid, &MIGRATION},
    {EFI_PEI_PPI_DESCRIPTOR_PPI, &FOUNDATION_LOADER.Guid, &FOUNDATION_LOADER},
    {LAST_PPI, &DXE_LOADER.Guid, &DXE_LOADER},
};

}  // namespace

Flash::File PeimFile(const EFI_GUID& Name,
                     const std::function<EFI_STATUS(EFI_PEI_FILE_HANDLE, EFI_PEI_SERVICES**)>& Entry,
                     const Flash::Blob& Depex) {
  const TestImage Image{
      [Entry](void* File, void* PeiServices) { return Entry(File, static_cast<EFI_PEI_SERVICES**>(PeiServices)); }};
  std::vector<Flash::Blob> Sections{Flash::Section(EFI_SECTION_PE32, Image.Pe())};
  if (!Depex.empty()) {
    Sections.push_back(Flash::Section(EFI_SECTION_PEI_DEPEX, Depex));
  }
  return {Name, EFI_FV_FILETYPE_PEIM, Flash::Sections(Sections)};
}

Flash::File MemoryPeimFile(UINT64 Base, UINT64 Length) {
  return PeimFile(MEMORY_FILE, [=](auto...) { return ServiceInstallPeiMemory(Base, Length); });
}

bool BootPei(const std::vector<Flash::File>& Files, const Flash::VolumeOptions& Options) {
  Host::MapMemory(1_MiB, HOST_PEI_MEMORY_END);
  Host::gMachine.Idtr.Base = RESET_DESCRIPTOR_TABLES + sizeof(void*);
  std::fill_n(PointerTo<UINT32>(TEMPORARY_STACK_BASE), (TEMPORARY_STACK_SIZE + TEMPORARY_HEAP_SIZE) / sizeof(UINT32),
              TEMPORARY_STACK_FILL);

  Flash::VolumeBuilder Volume{Options};
  Volume.Add({FOUNDATION_FILE, EFI_FV_FILETYPE_PEI_CORE});
  for (const Flash::File& File : Files) {
    Volume.Add(File);
  }
  // The volume is no longer than its files, so that its last file is followed by the guard, not by erased space.
  const void* BootVolume = PlaceBeforeGuard(Volume.Finish(), BOOT_VOLUME_BASE + BOOT_VOLUME_SIZE);

  Host::RunUntilStop([BootVolume] {
    EFI_SEC_PEI_HAND_OFF HandOff = RESET_HAND_OFF;
    HandOff.BootFirmwareVolumeBase = AddressOf(BootVolume);
    Ostrel::FoundationModuleEntry(&HandOff, RESET_PPIS);
  });
  return mLoaderEntered;
}

// The instance lies in a frame that is about to be abandoned, so it is moved once more.
void PausePei() {
  static Ostrel::FOUNDATION_INSTANCE Instance;
  Instance = Ostrel::CurrentInstance();
  Instance.ServicesPointer = &Instance.ServiceTable;
  SetServicesPointer(&Instance.ServicesPointer);
  Host::Stop();
}

const void* PlaceBeforeGuard(Bytes Volume, UINT64 End) {
  const UINT64 Start = AlignDown(End - Volume.size(), FFS_FILE_ALIGNMENT);
  const UINT64 Pages = AlignDown(Start, EFI_PAGE_SIZE);
  if (mprotect(PointerTo(Pages), End - Pages, PROT_READ | PROT_WRITE | PROT_EXEC) != 0 ||
      mprotect(PointerTo(End), EFI_PAGE_SIZE, PROT_NONE) != 0) {
    Host::Die("a volume cannot be guarded");
  }
  std::ranges::copy(Volume, PointerTo<UINT8>(Start));
  return PointerTo(Start);
}

EFI_PEI_SERVICES** StartPeiServices() {
  BootPei({PeimFile(PAUSING_FILE, [](auto...) -> EFI_STATUS { PausePei(); })});
  return GetServicesPointer();
}
