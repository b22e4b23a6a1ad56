// Takes packages in, finds them, and writes them out again.
#include "Hii/PackageList.h"

namespace Hii {

LIST_NODE gPackageLists = EmptyList(gPackageLists);

bool PACKAGE::Is(UINT8 Type, const EFI_GUID& Guid) const {
  return Record.Type() == Type && (Type != EFI_HII_PACKAGE_TYPE_GUID || ReadAt<EFI_GUID>(Record.Body()) == Guid);
}

EFI_STATUS AppendPackage(Packages& Target, HiiPackage Package) {
  PACKAGE New{.Copy = PoolPtr<void>{PoolAllocateCopy(Package.Data.size(), Package.Data.data())}};
  if (!New.Copy) {
    return EFI_OUT_OF_RESOURCES;
  }
  New.Record = {BytesAt(New.Copy.get(), Package.Data.size())};
  if (Package.Type() == EFI_HII_PACKAGE_STRINGS) {
    New.Strings = PoolNew<StringPackage>();
    RETURN_IF_ERROR(New.Strings ? New.Strings->Parse(New.Record) : EFI_OUT_OF_RESOURCES);
    if (StringsIn(Target, New.Strings->Language()) != nullptr) {
      return EFI_INVALID_PARAMETER;
    }
  }
  return Target.Append(std::move(New)) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

StringPackage* StringsIn(const Packages& Candidates, Bytes Language) {
  for (const PACKAGE& Package : Candidates) {
    if (Package.Strings && Package.Strings->IsInLanguage(Language)) {
      return Package.Strings.get();
    }
  }
  return nullptr;
}

void PACKAGE_LIST::Export(BlobWriter& Writer) const {
  BlobWriter HeaderWriter = Writer;
  const UINTN Start = Writer.Size();
  Writer.Put(EFI_HII_PACKAGE_LIST_HEADER{});
  for (const PACKAGE& Package : Contents) {
    if (Package.Strings) {
      Package.Strings->Export(Writer);
    } else {
      Writer.PutBytes(Package.Record.Data);
    }
  }
  Writer.Put(HII_END_PACKAGE);
  HeaderWriter.Put(EFI_HII_PACKAGE_LIST_HEADER{Guid, static_cast<UINT32>(Writer.Size() - Start)});
}

PACKAGE_LIST* FindList(EFI_HII_HANDLE Handle) {
  return RecordsOf<PACKAGE_LIST>(gPackageLists).Find([Handle](const PACKAGE_LIST& List) {
    return List.Handle == Handle;
  });
}

}  // namespace Hii
