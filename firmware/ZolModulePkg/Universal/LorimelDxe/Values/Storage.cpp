// Copying storages, and exchanging their contents with drivers and variables.
#include "LorimelDxe/Values/Storage.h"

#include "LorimelDxe/Expression/Evaluate.h"
#include "LorimelDxe/FormSet/Services.h"
#include "LorimelDxe/FormSet/Strings.h"
#include "LorimelDxe/Values/ValueText.h"

#include <Library/ServiceTables.h>

namespace Lorimel {
namespace {

// Named values

NAME_VALUE_RECORD* NameValueFind(const STORAGE_RECORD& Storage, std::u16string_view Name) {
  return Storage.NameValues.Find([=](const NAME_VALUE_RECORD& Entry) { return Name == Entry.Name.get(); });
}

EFI_STATUS NameValueTextFind(const STORAGE_RECORD& Storage, const CHAR16* Name, VALUE_SOURCE Copy, PoolString*& Text) {
  if (Copy != VALUE_SOURCE_EDIT && Copy != VALUE_SOURCE_SAVED) {
    return EFI_INVALID_PARAMETER;
  }
  NAME_VALUE_RECORD* Entry = NameValueFind(Storage, Name);
  if (Entry == nullptr) {
    return EFI_NOT_FOUND;
  }
  Text = Copy == VALUE_SOURCE_EDIT ? &Entry->EditValue : &Entry->Value;
  return EFI_SUCCESS;
}

// A later record of the same name is never read or written, and holds nothing.
bool IsInUse(const STORAGE_RECORD& Storage, const NAME_VALUE_RECORD& Entry) {
  return NameValueFind(Storage, Entry.Name.get()) == &Entry;
}

bool IsRequested(const STORAGE_RECORD& Storage, const NAME_VALUE_RECORD& Entry, const CONFIG_REQUEST& Request) {
  const CHAR16* Elements = Request.ConfigRequest.get() + StrLen(Storage.ConfigHeader.get());
  return IsInUse(Storage, Entry) && FindElement(Elements, Entry.Name.get()) != nullptr;
}

// A copy that cannot be made leaves the entry as it was.
EFI_STATUS SyncNameValue(NAME_VALUE_RECORD& Entry, SyncDirection Direction) {
  const bool ToSaved = Direction == SyncDirection::EditToSaved;
  PoolString Copy = StrDuplicate((ToSaved ? Entry.EditValue : Entry.Value).get());
  if (!Copy) {
    return EFI_OUT_OF_RESOURCES;
  }
  (ToSaved ? Entry.Value : Entry.EditValue) = std::move(Copy);
  return EFI_SUCCESS;
}

// Null when the pool has run out.
PoolString NameValuesToResponse(const STORAGE_RECORD& Storage, const CONFIG_REQUEST& Request) {
  PoolString Response = StrDuplicate(Storage.ConfigHeader.get());
  for (const NAME_VALUE_RECORD& Entry : Storage.NameValues) {
    if (Response && IsRequested(Storage, Entry, Request)) {
      Response = PoolStringJoinOrNull({Response.get(), u"&", Entry.Name.get(), u"=", Entry.EditValue.get()});
    }
  }
  return Response;
}

// The pairs of the header name no record, and so change nothing.
EFI_STATUS ResponseToNameValues(STORAGE_RECORD& Storage, const CHAR16* Response) {
  if (StrFind(Response, u"PATH") == nullptr) {
    return EFI_SUCCESS;
  }
  for (const CHAR16* Pair = StrFind(Response, u"&"); Pair != nullptr;) {
    const CHAR16* Equals = StrFind(Pair, u"=");
    const auto Value = ValueAt(Equals);
    if (!Value) {
      return EFI_SUCCESS;
    }
    if (NAME_VALUE_RECORD* Entry = NameValueFind(Storage, {Pair + 1, Equals})) {
      PoolString Copy = PoolStringOfOrNull(*Value);
      if (!Copy) {
        return EFI_OUT_OF_RESOURCES;
      }
      Entry->EditValue = std::move(Copy);
    }
    Pair = StrFind(Equals, u"&");
  }
  return EFI_SUCCESS;
}

// Buffers

EFI_STATUS BytesToResponse(const PoolBuffer& Data, const CONFIG_REQUEST& Request, PoolString& Response) {
  const CHAR16* Progress = nullptr;
  return gBrowserConfigRouting->BlockToConfig(gBrowserConfigRouting, Request.ConfigRequest.get(), Data.Data(),
                                              Data.Size(), OutPtr{Response}, &Progress);
}

void CopyBytes(const PoolBuffer& Destination, const PoolBuffer& Source) {
  CopyMem(Destination.Data(), Source.Data(), Source.Size());
}

// A response can fail half way, so it is tried on a copy.
EFI_STATUS ResponseToBytes(const PoolBuffer& Data, const CHAR16* Response) {
  const PoolBuffer Trial{Data.Size()};
  if (!Trial) {
    return EFI_OUT_OF_RESOURCES;
  }
  CopyBytes(Trial, Data);
  UINTN Size = Trial.Size();
  const CHAR16* Progress = nullptr;
  RETURN_IF_ERROR(
      gBrowserConfigRouting->ConfigToBlock(gBrowserConfigRouting, Response, Trial.Data(), &Size, &Progress));
  CopyBytes(Data, Trial);
  return EFI_SUCCESS;
}

struct COPY_ROLES {
  const PoolBuffer& Destination;
  const PoolBuffer& Source;
};

COPY_ROLES RolesIn(const STORAGE_RECORD& Storage, SyncDirection Direction) {
  return Direction == SyncDirection::EditToSaved ? COPY_ROLES{Storage.SavedData, Storage.EditData}
                                                 : COPY_ROLES{Storage.EditData, Storage.SavedData};
}

// A driver lists its defaults behind its current settings, each set under a header of its own.
void CutAlternativeConfigs(CHAR16* Results) {
  CHAR16* Marker = StrFind(Results, u"&ALTCFG");
  if (Marker == nullptr) {
    return;
  }
  *Marker = 0;
  CHAR16* LastHeader = Marker;
  for (CHAR16* Header = Results; (Header = StrFind(Header, u"&GUID=")) != nullptr; ++Header) {
    LastHeader = Header;
  }
  *LastHeader = 0;
}

}  // namespace

EFI_STATUS StorageSyncCopies(STORAGE_RECORD& Storage, SyncDirection Direction) {
  const COPY_ROLES Roles = RolesIn(Storage, Direction);
  CopyBytes(Roles.Destination, Roles.Source);
  for (NAME_VALUE_RECORD& Entry : Storage.NameValues) {
    RETURN_IF_ERROR(SyncNameValue(Entry, Direction));
  }
  return EFI_SUCCESS;
}

EFI_STATUS FormStorageSync(const FORM_STORAGE_REQUEST& FormRequest, SyncDirection Direction) {
  const STORAGE_RECORD& Storage = *FormRequest.Storage;
  if (Storage.HoldsBuffer()) {
    const COPY_ROLES Roles = RolesIn(Storage, Direction);
    PoolString Response;
    RETURN_IF_ERROR(BytesToResponse(Roles.Source, FormRequest.Request, Response));
    return ResponseToBytes(Roles.Destination, Response.get());
  }
  for (NAME_VALUE_RECORD& Entry : Storage.NameValues) {
    if (IsRequested(Storage, Entry, FormRequest.Request)) {
      RETURN_IF_ERROR(SyncNameValue(Entry, Direction));
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS StorageCopyFrom(STORAGE_RECORD& Destination, const STORAGE_RECORD& Source) {
  if (Destination.StoreKind != Source.StoreKind || Destination.Size != Source.Size) {
    return EFI_INVALID_PARAMETER;
  }
  CopyBytes(Destination.EditData, Source.EditData);
  CopyBytes(Destination.SavedData, Source.SavedData);
  for (const NAME_VALUE_RECORD& Entry : Source.NameValues) {
    if (IsInUse(Source, Entry) && NameValueFind(Destination, Entry.Name.get()) != nullptr) {
      RETURN_IF_ERROR(NameValueSet(Destination, Entry.Name.get(), Entry.EditValue.get(), VALUE_SOURCE_EDIT));
      RETURN_IF_ERROR(NameValueSet(Destination, Entry.Name.get(), Entry.Value.get(), VALUE_SOURCE_SAVED));
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS NameValueGet(const STORAGE_RECORD& Storage, const CHAR16* Name, const CHAR16*& Value, VALUE_SOURCE Source) {
  PoolString* Text = nullptr;
  RETURN_IF_ERROR(NameValueTextFind(Storage, Name, Source, Text));
  Value = Text->get();
  return EFI_SUCCESS;
}

EFI_STATUS NameValueSet(STORAGE_RECORD& Storage, const CHAR16* Name, const CHAR16* Value, VALUE_SOURCE Target) {
  if (Value == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  PoolString* Text = nullptr;
  RETURN_IF_ERROR(NameValueTextFind(Storage, Name, Target, Text));
  PoolString Copy = StrDuplicate(Value);
  if (!Copy) {
    return EFI_OUT_OF_RESOURCES;
  }
  *Text = std::move(Copy);
  return EFI_SUCCESS;
}

EFI_STATUS StorageToResponse(const STORAGE_RECORD& Storage, const CONFIG_REQUEST& Request, PoolString& Response) {
  if (!Storage.ConfigHeader) {
    return EFI_INVALID_PARAMETER;
  }
  if (Storage.HoldsBuffer()) {
    return BytesToResponse(Storage.EditData, Request, Response);
  }
  Response = NameValuesToResponse(Storage, Request);
  return Response ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS ResponseToStorage(STORAGE_RECORD& Storage, const CHAR16* Response) {
  ConditionInputsChanged();
  if (Storage.HoldsBuffer()) {
    return ResponseToBytes(Storage.EditData, Response);
  }
  if (Storage.StoreKind != STORE_KIND_NAME_VALUE) {
    return EFI_INVALID_PARAMETER;
  }
  return ResponseToNameValues(Storage, Response);
}

EFI_STATUS StorageLoad(const FORMSET_RECORD& FormSet, STORAGE_RECORD& Storage) {
  if (Storage.StoreKind == STORE_KIND_EFI_VARIABLE) {
    return EFI_SUCCESS;
  }
  if (Storage.StoreKind == STORE_KIND_EFI_VARIABLE_BUFFER) {
    return StorageVariableRead(Storage, Storage.EditData.View());
  }
  if (Storage.Request.RequestElementCount == 0) {
    return FormSet.DriverAccess != nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
  }
  PoolString Results;
  RETURN_IF_ERROR(DriverExtractConfig(FormSet, Storage.Request.ConfigRequest.get(), Results));
  CutAlternativeConfigs(Results.get());
  return ResponseToStorage(Storage, Results.get());
}

EFI_STATUS StorageFollow(const FORMSET_RECORD& Owner, STORAGE_RECORD& Storage) {
  if (!Storage.HoldsBuffer()) {
    const bool IsChanged = Storage.NameValues.Find(
        [](const NAME_VALUE_RECORD& Entry) { return StrCompare(Entry.Value.get(), Entry.EditValue.get()) != 0; });
    if (!IsChanged) {
      RETURN_IF_ERROR(StorageLoad(Owner, Storage));
      return StorageSyncCopies(Storage, SyncDirection::EditToSaved);
    }
    return EFI_SUCCESS;
  }
  const PoolBuffer Edited{Storage.Size};
  if (!Edited) {
    return EFI_OUT_OF_RESOURCES;
  }
  CopyBytes(Edited, Storage.EditData);
  RETURN_IF_ERROR(StorageLoad(Owner, Storage));

  // A value keeps the form set's edit when any of its bytes differed from the saved copy.
  const auto KeepIfChanged = [&](UINTN Offset, UINTN Width) {
    const Bytes Mine = Edited.View().subspan(Offset, Width);
    if (!BytesEqual(Mine, Storage.SavedData.View().subspan(Offset, Width))) {
      CopyMem(Storage.EditData.Data() + Offset, Mine.data(), Width);
    }
  };
  const PoolBuffer Followed{Storage.Size};
  if (!Followed) {
    return EFI_OUT_OF_RESOURCES;
  }
  CopyBytes(Followed, Storage.EditData);
  for (const FORM_RECORD& Form : Owner.Forms) {
    for (const STATEMENT_RECORD& Question : Form.Statements) {
      if (Question.Storage == &Storage && RangeFits(Question.VarStoreInfo, Question.StoreWidth, Storage.Size)) {
        KeepIfChanged(Question.VarStoreInfo, Question.StoreWidth);
      }
    }
  }
  for (UINTN Offset = 0; Offset < Storage.Size; ++Offset) {
    KeepIfChanged(Offset, 1);
  }
  CopyBytes(Storage.SavedData, Followed);
  return EFI_SUCCESS;
}

EFI_STATUS StorageSend(const FORMSET_RECORD& FormSet, const STORAGE_RECORD& Storage, const CONFIG_REQUEST& Request) {
  PoolString Response;
  RETURN_IF_ERROR(StorageToResponse(Storage, Request, Response));
  if (Storage.StoreKind != STORE_KIND_EFI_VARIABLE_BUFFER) {
    return DriverRouteConfig(FormSet, Response.get());
  }
  const PoolBuffer Variable{Storage.Size};
  if (!Variable) {
    return EFI_OUT_OF_RESOURCES;
  }
  RETURN_IF_ERROR(StorageVariableRead(Storage, Variable.View()));
  RETURN_IF_ERROR(ResponseToBytes(Variable, Response.get()));
  return StorageVariableWrite(Storage, Variable.View());
}

EFI_STATUS StorageVariableRead(const STORAGE_RECORD& Storage, MutableBytes Data) {
  UINTN Size = Data.size();
  return gRT->GetVariable(Storage.Name.get(), &Storage.StoreGuid, nullptr, &Size, Data.data());
}

EFI_STATUS StorageVariableWrite(const STORAGE_RECORD& Storage, Bytes Data) {
  ++gStoreSends;
  return gRT->SetVariable(Storage.Name.get(), &Storage.StoreGuid, Storage.VariableAttributes, Data.size(), Data.data());
}

EFI_STATUS DriverExtractConfig(const FORMSET_RECORD& FormSet, const CHAR16* Request, PoolString& Results) {
  if (FormSet.DriverAccess == nullptr) {
    return EFI_NOT_FOUND;
  }
  const CHAR16* Progress = nullptr;
  CHAR16* Answer = nullptr;
  RETURN_IF_ERROR(FormSet.DriverAccess->ExtractConfig(FormSet.DriverAccess, Request, &Progress, &Answer));
  Results.reset(Answer);
  return Results ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS DriverRouteConfig(const FORMSET_RECORD& FormSet, const CHAR16* Response) {
  if (FormSet.DriverAccess == nullptr) {
    return EFI_SUCCESS;
  }
  ++gStoreSends;
  const CHAR16* Progress = nullptr;
  return FormSet.DriverAccess->RouteConfig(FormSet.DriverAccess, Response, &Progress);
}

}  // namespace Lorimel
