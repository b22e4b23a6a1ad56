// What the foundation's tests share: names made of one letter, and modules that leave their letter in a trace.
#pragma once

#include <Library/PeiHobLib.h>
#include <Library/PeiMemoryAllocationLib.h>
#include <Library/PeiServicesLib.h>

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

// Puts a volume into guest memory of its own, where code can run.
inline const void* Placed(const Blob& Volume) {
  static UINTN Next = 16_MiB;
  auto* Place = PointerTo<UINT8>(std::exchange(Next, AlignUp(Next + Volume.size(), EFI_PAGE_SIZE)));
  std::ranges::copy(Volume, Place);
  return Place;
}

inline const void* Announce(const Blob& Volume, const EFI_GUID& Format = EFI_FIRMWARE_FILE_SYSTEM2_GUID) {
  const void* Place = Placed(Volume);
  PublishVolumeInfoPpi(&Format, Place, Volume.size(), nullptr, nullptr);
  return Place;
}
