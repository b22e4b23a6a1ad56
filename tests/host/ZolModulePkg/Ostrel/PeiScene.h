// What the foundation's tests share: names made of one letter, and modules that leave their letter in a trace.
#pragma once

#include <Library/PeiHobLib.h>
#include <Library/PeiMemoryAllocationLib.h>
#include <Library/PeiServicesLib.h>
#include <Ppi/SectionDecoding.h>

#include <string>

#include "Host/Machine.h"
#include "Support/Assertions.h"
#include "Support/HostPei.h"

using Flash::Blob;
using testing::HasSubstr;

inline std::string gTrace;

inline const std::string& Log() {
  return Host::gMachine.DebugLog;
}

inline EFI_PEI_SERVICES& Services() {
  return **GetServicesPointer();
}

// Descriptors and GUIDs are read in place for as long as the phase lasts.
template <typename T>
const T* Kept(const T& Object) {
  return new T{Object};
}

constexpr EFI_GUID Name(char Letter) {
  return {static_cast<UINT32>(Letter), 0x7E57};
}

inline EFI_STATUS Install(const EFI_GUID& Guid, const void* Ppi = nullptr) {
  return ServiceInstallPpi(Kept(EFI_PEI_PPI_DESCRIPTOR{LAST_PPI, Kept(Guid), Ppi}));
}

inline Blob After(char Letter) {
  return Flash::WaitForAll(std::array{Name(Letter)});
}

// Traces its letter, installs the PPI of that name, and does what else is asked.
inline Flash::File Module(
    char Letter, const Blob& Depex = {}, const std::function<void(EFI_PEI_FILE_HANDLE)>& Action = [](auto) {}) {
  const auto Entry = [=](EFI_PEI_FILE_HANDLE File, EFI_PEI_SERVICES** /*PeiServices*/) {
    gTrace += Letter;
    Action(File);
    return Install(Name(Letter));
  };
  return PeimFile(Name(Letter), Entry, Depex);
}

inline Flash::File Apriori(const std::string& Letters) {
  Blob Names;
  for (const char Letter : Letters) {
    Flash::Append(Names, BytesOf(Name(Letter)));
  }
  return {PEI_APRIORI_FILE_NAME_GUID, EFI_FV_FILETYPE_FREEFORM, Flash::Section(EFI_SECTION_RAW, Names)};
}

inline Blob VolumeOf(const std::vector<Flash::File>& Files, const Flash::VolumeOptions& Options = {}) {
  Flash::VolumeBuilder Volume{Options};
  for (const Flash::File& File : Files) {
    Volume.Add(File);
  }
  return Volume.Finish();
}

// Puts a volume into guest memory of its own, where code can run, right in front of a guard page.
inline const void* Placed(const Blob& Volume) {
  static UINTN Next = 16_MiB;
  const UINTN End = AlignUp(Next + Volume.size(), EFI_PAGE_SIZE);
  Next = End + EFI_PAGE_SIZE;
  return PlaceBeforeGuard(Volume, End);
}

inline const void* Announce(const Blob& Volume, const EFI_GUID& Format = EFI_FIRMWARE_FILE_SYSTEM2_GUID) {
  const void* Place = Placed(Volume);
  PublishVolumeInfoPpi(&Format, Place, Volume.size(), nullptr, nullptr);
  return Place;
}

// The empty section in front aligns the volume to eight bytes.
inline Flash::File VolumeFile(char Letter, const Blob& Volume, const Blob& Depex = {}) {
  std::vector<Blob> Parts{Flash::Section(EFI_SECTION_RAW, {}),
                          Flash::Section(EFI_SECTION_FIRMWARE_VOLUME_IMAGE, Volume)};
  if (!Depex.empty()) {
    Parts.push_back(Flash::Section(EFI_SECTION_PEI_DEPEX, Depex));
  }
  return {Name(Letter), EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE, Flash::Sections(Parts)};
}

inline std::vector<const void*> KnownVolumes() {
  std::vector<const void*> Handles;
  for (const void* Next = nullptr;
       !EFI_ERROR(Services().FfsFindNextVolume(GetServicesPointer(), Handles.size(), &Next));) {
    Handles.push_back(Next);
  }
  return Handles;
}

// The toy encoding is the complement of each byte.
inline Blob Complement(Bytes Data) {
  Blob Result;
  std::ranges::transform(Data, std::back_inserter(Result), std::bit_not<UINT8>{});
  return Result;
}

inline Blob Compressed(const Blob& Inner) {
  return Flash::Section(EFI_SECTION_COMPRESSION, Complement(Inner));
}

inline UINTN gDecodings;

inline EFI_STATUS Decode(const void* Input, UINTN HeaderSize, const void** Output, UINTN* OutputSize) {
  const UINTN Size = static_cast<const EFI_COMMON_SECTION_HEADER*>(Input)->Size;
  const Blob Plain = Complement(BytesAt(Input, Size).subspan(HeaderSize));
  *Output = AllocCopiedPool(Plain.size(), Plain.data());
  *OutputSize = Plain.size();
  ++gDecodings;
  return EFI_SUCCESS;
}

inline void InstallDecompressor(const void* /*File*/ = nullptr) {
  static constexpr EFI_PEI_DECOMPRESS_PPI PPI{[](const EFI_PEI_DECOMPRESS_PPI*, const void* Input, const void** Output,
                                                 UINTN* Size) { return Decode(Input, 4, Output, Size); }};
  Install(PPI.Guid, &PPI);
}
