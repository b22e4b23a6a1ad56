// Registers, exports and finds package lists.
#include <Library/DebugLib.h>
#include <Library/HiiLib.h>
#include <Library/PoolBuffer.h>

EFI_HII_HANDLE HiiPackagesAdd(const EFI_GUID* PackageListGuid, EFI_HANDLE DeviceHandle,
                              std::initializer_list<HII_PACKAGE_BLOB> Blobs) {
  ASSERT(PackageListGuid != nullptr);
  UINTN PackagesSize = 0;
  for (const HII_PACKAGE_BLOB& Blob : Blobs) {
    PackagesSize += Blob.Packages().size();
  }
  if (PackagesSize == 0) {
    return nullptr;
  }
  const PoolBuffer List{sizeof(EFI_HII_PACKAGE_LIST_HEADER) + PackagesSize + sizeof(HII_END_PACKAGE)};
  if (!List) {
    return nullptr;
  }

  BlobWriter Writer{List.Data()};
  Writer.Put(EFI_HII_PACKAGE_LIST_HEADER{*PackageListGuid, static_cast<UINT32>(List.Size())});
  for (const HII_PACKAGE_BLOB& Blob : Blobs) {
    Writer.PutBytes(Blob.Packages());
  }
  Writer.Put(HII_END_PACKAGE);

  EFI_HII_HANDLE HiiHandle = nullptr;
  const EFI_STATUS Status = gHiiDatabaseProtocol->NewPackageList(
      gHiiDatabaseProtocol, List.As<EFI_HII_PACKAGE_LIST_HEADER>(), DeviceHandle, &HiiHandle);
  return EFI_ERROR(Status) ? nullptr : HiiHandle;
}

void HiiPackagesRemove(EFI_HII_HANDLE HiiHandle) {
  ASSERT(HiiHandle != nullptr);
  ASSERT_EFI_ERROR(gHiiDatabaseProtocol->RemovePackageList(gHiiDatabaseProtocol, HiiHandle));
}

EFI_STATUS HiiPackageListExport(EFI_HII_HANDLE Handle, HiiPackageListPtr& List) {
  PoolBuffer Exported;
  RETURN_IF_ERROR(Exported.Fill([Handle](UINTN* Size, void* Buffer) {
    return gHiiDatabaseProtocol->ExportPackageLists(gHiiDatabaseProtocol, Handle, Size,
                                                    static_cast<EFI_HII_PACKAGE_LIST_HEADER*>(Buffer));
  }));
  List = Exported.Take<EFI_HII_PACKAGE_LIST_HEADER>();
  return List ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS HiiPackageListGuidGet(EFI_HII_HANDLE Handle, EFI_GUID* Guid) {
  ASSERT(Guid != nullptr);
  ASSERT(Handle != nullptr);
  HiiPackageListPtr List;
  const EFI_STATUS Status = HiiPackageListExport(Handle, List);
  ASSERT(Status != EFI_NOT_FOUND, "Status != ((RETURN_STATUS)(0x8000000000000000ULL | (14)))");
  ASSERT(Status != EFI_OUT_OF_RESOURCES, "HiiPackageList != nullptr");
  RETURN_IF_ERROR(Status);
  *Guid = List->PackageListGuid;
  return EFI_SUCCESS;
}

PoolPtr<EFI_HII_HANDLE[]> HiiHandlesGet(const EFI_GUID* PackageListGuid) {
  const auto List = [](UINTN* Size, void* Buffer) {
    return gHiiDatabaseProtocol->ListPackageLists(gHiiDatabaseProtocol, EFI_HII_PACKAGE_TYPE_ALL, nullptr, Size,
                                                  static_cast<EFI_HII_HANDLE*>(Buffer));
  };
  PoolBuffer Listed;
  EFI_HII_HANDLE Scratch = nullptr;
  Listed.Fill(List, &Scratch);

  const std::span All = Listed.Elements<EFI_HII_HANDLE>();
  PoolPtr<EFI_HII_HANDLE[]> Handles = PoolNewArray<EFI_HII_HANDLE>(All.size() + 1);
  if (!Handles) {
    return nullptr;
  }
  std::ranges::copy_if(All, Handles.get(), [PackageListGuid](EFI_HII_HANDLE Handle) {
    if (PackageListGuid == nullptr) {
      return true;
    }
    EFI_GUID Guid{};
    ASSERT_EFI_ERROR(HiiPackageListGuidGet(Handle, &Guid));
    return Guid == *PackageListGuid;
  });
  return Handles[0] != nullptr ? std::move(Handles) : nullptr;
}
