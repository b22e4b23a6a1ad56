// A firmware volume, with its dependency expressions, inner volumes and images, is announced to Ostrel and dispatched.
#include <Library/ByteReader.h>
#include <Library/DebugLib.h>
#include <Library/FirmwareVolumeLib.h>
#include <Library/MathLib.h>
#include <Pi/Depex.h>
#include <Ppi/LoadFile.h>

#include "Fuzz.h"
#include "Pei/Foundation.h"
#include "Support/TestImage.h"
#include "ZolModulePkg/Ostrel/PeiScene.h"

namespace {

// The foundation is meant to halt when one of its tables is full.
constexpr std::string_view TABLE_FULL_REPORTS[] = {"PeimCount < 32U", "exceed the max supported FVs"};

void StopAtFullTable(UINT16 /*Port*/, UINTN /*Width*/, UINT32 /*Value*/) {
  if (std::ranges::any_of(TABLE_FULL_REPORTS, [](std::string_view Text) { return Log().ends_with(Text); })) {
    Host::Stop();
  }
}

// Files are recognised by the names that the seeds give them. The last comes first, since it may lie in another.
void CorrectChecksums(MutableBytes Volume) {
  for (UINTN Offset = AlignDown(Volume.size(), 4); Offset > 0; Offset -= 4) {
    if (!RangeFits(Offset, sizeof(EFI_FFS_FILE_HEADER2), Volume.size())) {
      continue;
    }
    auto& File = reinterpret_cast<EFI_FFS_FILE_HEADER&>(Volume[Offset]);
    if ((File.Name.Data2 != Name('a').Data2 && File.Name != PEI_APRIORI_FILE_NAME_GUID) || File.Type == 0) {
      continue;
    }
    File.HeaderChecksum -= FfsHeaderSum(File);
    if ((File.Attributes & FFS_ATTRIB_CHECKSUM) != 0 && File.Size >= sizeof(File) &&
        RangeFits(Offset, File.Size, Volume.size())) {
      File.FileChecksum = CheckSum8(&File + 1, File.Size - sizeof(File));
    }
  }
}

// Runs in place of the code in the volume, and does what the first letter of the file's name stands for.
EFI_STATUS PlayModule(EFI_PEI_FILE_HANDLE File, EFI_PEI_SERVICES** /*PeiServices*/) {
  static bool HasMemory;
  const EFI_GUID& FileName = static_cast<const EFI_FFS_FILE_HEADER*>(File)->Name;
  if (FileName == Name('M') && !std::exchange(HasMemory, true)) {
    return ServiceInstallPeiMemory(64_MiB, 2_MiB);
  }
  if (FileName == Name('D')) {
    InstallDecompressor();
  } else if (FileName == Name('S')) {
    Services().RegisterForShadow(File);
  }
  return Install(FileName);
}

// Images are still loaded and relocated by the foundation's own loader.
void DivertEntryPoints() {
  static const EFI_PEI_LOAD_FILE_PPI* Loader;
  static constexpr EFI_PEI_LOAD_FILE_PPI DIVERTER{
      [](auto*, auto File, auto* Address, auto* Size, EFI_PHYSICAL_ADDRESS* Entry, auto* Authentication) {
        RETURN_IF_ERROR(Loader->LoadFile(Loader, File, Address, Size, Entry, Authentication));
        *Entry = reinterpret_cast<UINTN>(PlayModule);
        return EFI_SUCCESS;
      }};
  static constexpr EFI_PEI_PPI_DESCRIPTOR DESCRIPTOR{LAST_PPI, &DIVERTER.Guid, &DIVERTER};

  const EFI_PEI_PPI_DESCRIPTOR* Own = Ostrel::CurrentInstance().LoadFileDescriptor;
  Loader = static_cast<const EFI_PEI_LOAD_FILE_PPI*>(Own->Ppi);
  EXPECT_SUCCESS(ServiceReInstallPpi(Own, &DESCRIPTOR));
}

void AskAboutEveryFile() {
  EFI_PEI_SERVICES** PeiServices = GetServicesPointer();
  for (const void* Volume : KnownVolumes()) {
    EFI_FV_INFO VolumeInfo{};
    Services().FfsGetVolumeInfo(Volume, &VolumeInfo);
    for (EFI_PEI_FILE_HANDLE File = nullptr;
         !EFI_ERROR(Services().FfsFindNextFile(PeiServices, EFI_FV_FILETYPE_ALL, Volume, &File));) {
      if (EFI_FV_FILE_INFO Info{}; !EFI_ERROR(ServiceGetFileInfo(File, &Info))) {
        Fuzz::Touch(BytesAt(Info.Buffer, Info.BufferSize));
      }
      if (const void* Data = nullptr; !EFI_ERROR(ServiceFindSectionData(EFI_SECTION_RAW, File, &Data))) {
        Fuzz::Touch(FfsSectionDataAt(Data, EFI_SECTION_RAW));
      }
    }
  }
}

// The smaller form of image leaves more of the fuzzer's attention for the volume.
Flash::File TeModule(char Letter, const Blob& Depex = {}) {
  std::vector<Blob> Parts{Flash::Section(EFI_SECTION_TE, TestImage{}.Te())};
  if (!Depex.empty()) {
    Parts.push_back(Flash::Section(EFI_SECTION_PEI_DEPEX, Depex));
  }
  return {Name(Letter), EFI_FV_FILETYPE_PEIM, Flash::Sections(Parts)};
}

}  // namespace

void Fuzz::Prepare() {
  Host::MapMemory(1_MiB, HOST_PEI_MEMORY_END);
  Host::gMachine.AttachPorts(PcdDebugOutputPort, 1, {}, StopAtFullTable);
}

std::vector<Blob> Fuzz::Seeds() {
  const Blob EveryOperator =
      Concatenated({Blob{EFI_DEP_PUSH}, BytesOf(Name('a')),
                    Blob{EFI_DEP_TRUE, EFI_DEP_AND, EFI_DEP_FALSE, EFI_DEP_OR, EFI_DEP_NOT, EFI_DEP_NOT, EFI_DEP_END}});
  Flash::File Packed = Module('p');
  Packed.Data = Flash::Sections({Flash::Section(EFI_SECTION_GUID_DEFINED, Blob(24)), Compressed(Packed.Data)});
  Packed.Attributes = FFS_ATTRIB_CHECKSUM;
  const Blob Inner = VolumeOf({TeModule('b')}, {.ErasePolarity = false, .Alignment = 4_KiB, .Name = Name('N')});
  return {
      VolumeOf({TeModule('b', EveryOperator), TeModule('a')}),
      VolumeOf({Module('a', EveryOperator)}),
      VolumeOf({Apriori("SM"), TeModule('M'), TeModule('S'), Module('a')}),
      VolumeOf({Module('D'), Packed}, {.FileSystem = EFI_FIRMWARE_FILE_SYSTEM3_GUID}),
      VolumeOf({TeModule('M'), VolumeFile('I', Inner, After('M'))}),
      VolumeOf({VolumeFile('I', VolumeOf({VolumeFile('J', VolumeOf({}))}))}),
  };
}

void Fuzz::Run(Bytes Input) {
  if (Input.size() < sizeof(EFI_FIRMWARE_VOLUME_HEADER)) {
    return;
  }
  Blob Volume{Input.begin(), Input.end()};  // Of exactly that size, so that the sanitizer sees a read past it.
  auto& Header = reinterpret_cast<EFI_FIRMWARE_VOLUME_HEADER&>(Volume.front());
  Header.FvLength = Input.size();  // Whoever announces a volume vouches for its length.
  CorrectChecksums(Volume);

  const auto Publish = [&](auto) {
    DivertEntryPoints();
    PublishVolumeInfoPpi(&Header.FileSystemGuid, &Header, Input.size(), nullptr, nullptr);
    Announce(VolumeOf({Module('M')}));  // In case the input installs no memory.
  };
  if (BootPei({Module('P', {}, Publish)})) {
    AskAboutEveryFile();
  }
}
