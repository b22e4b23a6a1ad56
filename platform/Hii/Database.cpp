// The HII database protocol.
#include "Hii/PackageList.h"
#include "Hii/Protocols.h"

namespace Hii {
namespace {

using Self = EFI_HII_DATABASE_PROTOCOL::Self;

struct RECEIVER {
  static constexpr UINTN SIGNATURE = Signature32("HiiN");
  UINTN Signature = SIGNATURE;
  LIST_NODE Link{};
  EFI_HANDLE Handle = nullptr;
  UINT8 PackageType = 0;
  EFI_GUID PackageGuid{};
  EFI_HII_DATABASE_NOTIFY_TYPE Occasion = 0;
  EFI_HII_DATABASE_NOTIFY Function = nullptr;
};

LIST_NODE mReceivers = EmptyList(mReceivers);
UINTN mHandlesGiven;

// Handles are serial numbers rather than addresses, so a removed one never comes back.
void* NewHandle() {
  return PointerTo(++mHandlesGiven);
}

// A GUID goes with GUID packages, and with no others.
bool IsValidFilter(UINT8 PackageType, const EFI_GUID* PackageGuid) {
  return (PackageType == EFI_HII_PACKAGE_TYPE_GUID) == (PackageGuid != nullptr);
}

// A receiver may unregister any other, so each is looked up afresh.
const RECEIVER* ReceiverAfter(EFI_HANDLE Previous) {
  return RecordsOf<RECEIVER>(mReceivers).Find([Previous](const RECEIVER& Receiver) {
    return AddressOf(Receiver.Handle) > AddressOf(Previous);
  });
}

// A receiver may also add a language, which moves the list's packages; hence the index.
void NotifyPackage(const PACKAGE_LIST& List, UINTN Index, EFI_HII_DATABASE_NOTIFY_TYPE Occasion) {
  EFI_HANDLE Previous = nullptr;
  while (const RECEIVER* Receiver = ReceiverAfter(Previous)) {
    Previous = Receiver->Handle;
    const PACKAGE& Package = List.Contents[Index];
    if (Receiver->Occasion == Occasion && Package.Is(Receiver->PackageType, Receiver->PackageGuid)) {
      const auto* GuidPackage = Package.Record.As<EFI_HII_GUID_PACKAGE_HDR>();
      Receiver->Function(Receiver->PackageType, GuidPackage != nullptr ? &GuidPackage->Guid : nullptr,
                         &Package.Record.Header(), List.Handle, Occasion);
    }
  }
}

// A set of package types.
class TypeSet {
 public:
  explicit TypeSet(const Packages& Members) {
    for (const PACKAGE& Package : Members) {
      Present[Package.Record.Type()] = true;
    }
  }
  bool Covers(const PACKAGE& Package) const { return Present[Package.Record.Type()]; }

 private:
  bool Present[MAX_UINT8 + 1]{};
};

void Notify(PACKAGE_LIST& List, const TypeSet& Types, EFI_HII_DATABASE_NOTIFY_TYPE Occasion) {
  List.Notifying = true;
  for (UINTN Index = 0; Index < List.Contents.size(); ++Index) {
    if (Types.Covers(List.Contents[Index])) {
      NotifyPackage(List, Index, Occasion);
    }
  }
  List.Notifying = false;
}

// A list that does not reach its end package is refused whole.
EFI_STATUS CopyPackages(const EFI_HII_PACKAGE_LIST_HEADER& Source, Packages& Target) {
  for (const HiiPackage Package : PackagesOf(Source)) {
    if (Package.Type() == EFI_HII_PACKAGE_END) {
      return EFI_SUCCESS;
    }
    RETURN_IF_ERROR(AppendPackage(Target, Package));
  }
  return EFI_INVALID_PARAMETER;
}

EFI_STATUS CheckChangeable(const PACKAGE_LIST* List) {
  if (List == nullptr) {
    return EFI_NOT_FOUND;
  }
  return List->Notifying ? EFI_ACCESS_DENIED : EFI_SUCCESS;
}

EFI_STATUS NewPackageList(Self* /*This*/, const EFI_HII_PACKAGE_LIST_HEADER* PackageList, EFI_HANDLE DriverHandle,
                          EFI_HII_HANDLE* Handle) {
  if (PackageList == nullptr || Handle == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  PoolPtr<PACKAGE_LIST> New = PoolNew<PACKAGE_LIST>();
  RETURN_IF_ERROR(New ? CopyPackages(*PackageList, New->Contents) : EFI_OUT_OF_RESOURCES);

  PACKAGE_LIST& List = *New.release();
  *Handle = List.Handle = NewHandle();
  List.Guid = PackageList->PackageListGuid;
  List.DriverHandle = DriverHandle;
  ListInsertTail(&gPackageLists, &List.Link);
  Notify(List, TypeSet{List.Contents}, EFI_HII_DATABASE_NOTIFY_NEW_PACK);
  return EFI_SUCCESS;
}

EFI_STATUS RemovePackageList(Self* /*This*/, EFI_HII_HANDLE Handle) {
  PACKAGE_LIST* List = FindList(Handle);
  RETURN_IF_ERROR(CheckChangeable(List));
  Notify(*List, TypeSet{List->Contents}, EFI_HII_DATABASE_NOTIFY_REMOVE_PACK);
  ListRemoveEntry(&List->Link);
  PoolDeleter{}(List);
  return EFI_SUCCESS;
}

// The new packages replace all those of their types; packages of other types stay.
EFI_STATUS UpdatePackageList(Self* /*This*/, EFI_HII_HANDLE Handle, const EFI_HII_PACKAGE_LIST_HEADER* PackageList) {
  if (PackageList == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  PACKAGE_LIST* List = FindList(Handle);
  RETURN_IF_ERROR(CheckChangeable(List));
  Packages Updated;
  RETURN_IF_ERROR(CopyPackages(*PackageList, Updated));
  const TypeSet Replaced{Updated};

  Notify(*List, Replaced, EFI_HII_DATABASE_NOTIFY_REMOVE_PACK);
  // With the room set aside first, the old list is never left half moved.
  if (!Updated.Reserve(Updated.size() + List->Contents.size())) {
    return EFI_OUT_OF_RESOURCES;
  }
  for (PACKAGE& Package : List->Contents) {
    if (!Replaced.Covers(Package)) {
      static_cast<void>(Updated.Append(std::move(Package)));
    }
  }
  List->Contents = std::move(Updated);
  Notify(*List, Replaced, EFI_HII_DATABASE_NOTIFY_ADD_PACK);
  return EFI_SUCCESS;
}

EFI_STATUS ListPackageLists(Self* /*This*/, UINT8 PackageType, const EFI_GUID* PackageGuid, UINTN* HandleBufferLength,
                            EFI_HII_HANDLE* Handles) {
  if (!IsValidFilter(PackageType, PackageGuid)) {
    return EFI_INVALID_PARAMETER;
  }
  const auto IsWanted = [&](const PACKAGE& Package) {
    return Package.Is(PackageType, PackageGuid != nullptr ? *PackageGuid : ZERO_GUID);
  };
  return Deliver(Handles, HandleBufferLength, [&](BlobWriter& Writer) {
    for (const PACKAGE_LIST& List : RecordsOf<PACKAGE_LIST>(gPackageLists)) {
      if (PackageType == EFI_HII_PACKAGE_TYPE_ALL || std::ranges::any_of(List.Contents, IsWanted)) {
        Writer.Put(List.Handle);
      }
    }
  });
}

// Without a handle, all lists are exported one after the other.
EFI_STATUS ExportPackageLists(Self* /*This*/, EFI_HII_HANDLE Handle, UINTN* BufferSize,
                              EFI_HII_PACKAGE_LIST_HEADER* Buffer) {
  return Deliver(Buffer, BufferSize, [Handle](BlobWriter& Writer) {
    for (const PACKAGE_LIST& List : RecordsOf<PACKAGE_LIST>(gPackageLists)) {
      if (Handle == nullptr || List.Handle == Handle) {
        List.Export(Writer);
      }
    }
  });
}

EFI_STATUS RegisterPackageNotify(Self* /*This*/, UINT8 PackageType, const EFI_GUID* PackageGuid,
                                 EFI_HII_DATABASE_NOTIFY Function, EFI_HII_DATABASE_NOTIFY_TYPE NotifyType,
                                 EFI_HANDLE* NotifyHandle) {
  if (!IsValidFilter(PackageType, PackageGuid) || Function == nullptr || NotifyHandle == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (NotifyType == EFI_HII_DATABASE_NOTIFY_EXPORT_PACK) {
    return EFI_UNSUPPORTED;
  }
  RECEIVER* Receiver = PoolNew<RECEIVER>().release();
  if (Receiver == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  *Receiver = {.Handle = NewHandle(),
               .PackageType = PackageType,
               .PackageGuid = PackageGuid != nullptr ? *PackageGuid : ZERO_GUID,
               .Occasion = NotifyType,
               .Function = Function};
  ListInsertTail(&mReceivers, &Receiver->Link);
  *NotifyHandle = Receiver->Handle;
  return EFI_SUCCESS;
}

EFI_STATUS UnregisterPackageNotify(Self* /*This*/, EFI_HANDLE NotifyHandle) {
  const PoolPtr<RECEIVER> Receiver{RecordsOf<RECEIVER>(mReceivers).Find([NotifyHandle](const RECEIVER& Candidate) {
    return Candidate.Handle == NotifyHandle;
  })};
  if (!Receiver) {
    return EFI_NOT_FOUND;
  }
  ListRemoveEntry(&Receiver->Link);
  return EFI_SUCCESS;
}

EFI_STATUS GetPackageListHandle(Self* /*This*/, EFI_HII_HANDLE Handle, EFI_HANDLE* DriverHandle) {
  const PACKAGE_LIST* List = FindList(Handle);
  if (List == nullptr || DriverHandle == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *DriverHandle = List->DriverHandle;
  return EFI_SUCCESS;
}

}  // namespace

constinit const EFI_HII_DATABASE_PROTOCOL gDatabase = {
    .NewPackageList = NewPackageList,
    .RemovePackageList = RemovePackageList,
    .UpdatePackageList = UpdatePackageList,
    .ListPackageLists = ListPackageLists,
    .ExportPackageLists = ExportPackageLists,
    .RegisterPackageNotify = RegisterPackageNotify,
    .UnregisterPackageNotify = UnregisterPackageNotify,
    .FindKeyboardLayouts = Unsupported,
    .GetKeyboardLayout = Unsupported,
    .SetKeyboardLayout = Unsupported,
    .GetPackageListHandle = GetPackageListHandle,
};

}  // namespace Hii
