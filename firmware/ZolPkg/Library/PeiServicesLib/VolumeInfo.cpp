// Announcing a firmware volume. The PPI and all it points to must outlast the caller, so they are put in pool.
#include <Library/DebugLib.h>
#include <Library/PeiMemoryAllocationLib.h>
#include <Library/PeiServicesLib.h>
#include <Ppi/FirmwareVolume.h>

namespace {

template <typename T>
const T* PoolCopyOf(const T& Object) {
  return static_cast<const T*>(AllocCopiedPool(sizeof(T), &Object));
}

}  // namespace

void PublishVolumeInfoPpi(const EFI_GUID* FvFormat, const void* FvInfo, UINT32 FvInfoSize, const EFI_GUID* ParentFvName,
                          const EFI_GUID* ParentFileName) {
  auto* FvInfoPpi =
      static_cast<EFI_PEI_FIRMWARE_VOLUME_INFO_PPI*>(AllocZeroedPool(sizeof(EFI_PEI_FIRMWARE_VOLUME_INFO_PPI)));
  ASSERT(FvInfoPpi != nullptr);
  FvInfoPpi->FvFormat = FvFormat != nullptr ? *FvFormat : EFI_FIRMWARE_FILE_SYSTEM2_GUID;
  FvInfoPpi->FvInfo = FvInfo;
  FvInfoPpi->FvInfoSize = FvInfoSize;
  if (ParentFvName != nullptr) {
    FvInfoPpi->ParentFvName = PoolCopyOf(*ParentFvName);
    ASSERT(FvInfoPpi->ParentFvName != nullptr, "ParentFvNameValue != nullptr");
  }
  if (ParentFileName != nullptr) {
    FvInfoPpi->ParentFileName = PoolCopyOf(*ParentFileName);
    ASSERT(FvInfoPpi->ParentFileName != nullptr, "ParentFileNameValue != nullptr");
  }

  const auto* FvInfoPpiDescriptor =
      PoolCopyOf(EFI_PEI_PPI_DESCRIPTOR{LAST_PPI, &EFI_PEI_FIRMWARE_VOLUME_INFO_PPI::Guid, FvInfoPpi});
  ASSERT(FvInfoPpiDescriptor != nullptr);
  ASSERT_EFI_ERROR(ServiceInstallPpi(FvInfoPpiDescriptor));
}
