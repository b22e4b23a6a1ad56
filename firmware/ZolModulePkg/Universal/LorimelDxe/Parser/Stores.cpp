// Parsing the stores of a form set, binding questions to them, and building the requests that ask for their values.
#include "LorimelDxe/FormSet/Strings.h"
#include "LorimelDxe/Parser/ParseState.h"

#include <Library/DevicePathLib.h>
#include <Library/HiiLib.h>

namespace Lorimel {
namespace {

// Requests grow by this many characters, so that the many small elements cause few reallocations.
constexpr UINTN REQUEST_GROWTH_STEP = 1024;

// Null when the pool has run out.
STORAGE_RECORD* NewStorageRecord(FORMSET_RECORD& FormSet, STORE_KIND Kind, EFI_VARSTORE_ID Id, const EFI_GUID& Guid) {
  STORAGE_RECORD* Storage = FormSet.Storages.AppendNew();
  if (Storage != nullptr) {
    Storage->StoreKind = Kind;
    Storage->VarStoreId = Id;
    Storage->StoreGuid = Guid;
  }
  return Storage;
}

// A driver without a device path gets no header, and its store no requests.
EFI_STATUS BuildStorageConfigHeader(const FORMSET_RECORD& FormSet, STORAGE_RECORD& Storage) {
  Storage.ConfigHeader = HiiConfigHdrBuild(&Storage.StoreGuid, Storage.Name.get(), FormSet.OwnerDriverHandle);
  if (!Storage.ConfigHeader) {
    const bool HasPath = FormSet.OwnerDriverHandle == nullptr || DevicePathOfHandle(FormSet.OwnerDriverHandle);
    return HasPath ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
  }
  Storage.Request.ConfigRequest = StrDuplicate(Storage.ConfigHeader.get());
  return Storage.Request.ConfigRequest ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS SetUpBufferStore(const FORMSET_RECORD& FormSet, STORAGE_RECORD& Storage, Bytes AsciiName) {
  Storage.SavedData = PoolBuffer{Storage.Size};
  Storage.EditData = PoolBuffer{Storage.Size};
  Storage.Name = PoolNewArray<CHAR16>(AsciiName.size() + 1);
  if (!Storage.SavedData || !Storage.EditData || !Storage.Name) {
    return EFI_OUT_OF_RESOURCES;
  }
  std::ranges::copy(AsciiName, Storage.Name.get());
  return BuildStorageConfigHeader(FormSet, Storage);
}

EFI_STATUS ParseBufferStore(FORMSET_RECORD& FormSet, OpReader& Reader) {
  const auto Fields = Reader.Fixed<EFI_IFR_VARSTORE>();
  STORAGE_RECORD* Storage = NewStorageRecord(FormSet, STORE_KIND_BUFFER, Fields.VarStoreId, Fields.Guid);
  if (Storage == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  Storage->Size = Fields.Size;
  return SetUpBufferStore(FormSet, *Storage, Reader.AsciiString());
}

EFI_STATUS ParseNameValueStore(FORMSET_RECORD& FormSet, OpReader& Reader) {
  const auto Fields = Reader.Fixed<EFI_IFR_VARSTORE_NAME_VALUE>();
  STORAGE_RECORD* Storage = NewStorageRecord(FormSet, STORE_KIND_NAME_VALUE, Fields.VarStoreId, Fields.Guid);
  return Storage != nullptr ? BuildStorageConfigHeader(FormSet, *Storage) : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS ParseVariableStore(FORMSET_RECORD& FormSet, OpReader& Reader) {
  const auto Fields = Reader.Fixed<EFI_IFR_VARSTORE_EFI>();
  STORAGE_RECORD* Storage = NewStorageRecord(FormSet, STORE_KIND_EFI_VARIABLE, Fields.VarStoreId, Fields.Guid);
  if (Storage == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  Storage->VariableAttributes = Fields.Attributes;
  Storage->Size = Reader.ReadOptional<UINT16>();
  if (Reader.Op.Data.size() > sizeof(Fields) + sizeof(Storage->Size)) {
    Storage->StoreKind = STORE_KIND_EFI_VARIABLE_BUFFER;
    return SetUpBufferStore(FormSet, *Storage, Reader.AsciiString());
  }
  return EFI_SUCCESS;
}

bool NextOpIsVarEqName(Bytes Following) {
  const auto Next = ReadAt<IFR_EXT_HEADER>(Following);
  return Next && Next->Header.OpCode == EFI_IFR_GUID_OP &&
         Next->Is(IFR_LEGACY_EXTENSION_GUID, IFR_LEGACY_OP_VAR_EQ_NAME);
}

// Turns the question's offset into the id of a string that spells it.
EFI_STATUS MakeOffsetNameString(const FORMSET_RECORD& FormSet, STATEMENT_RECORD& Statement) {
  ASSERT(Statement.Operand == EFI_IFR_NUMERIC_OP, "Statement->Operand == 0x07");
  CHAR16 Name[sizeof("65535")];
  UnicodeFormat(Name, sizeof(Name), u"%d", Statement.VarStoreInfo);
  Statement.VarStoreInfo = BrowserStringNew(Name, FormSet.PackageListHandle);
  return Statement.VarStoreInfo != 0 ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS AddNameValue(STORAGE_RECORD& Storage, const CHAR16* Name) {
  NAME_VALUE_RECORD* NameValueNode = Storage.NameValues.AppendNew();
  if (NameValueNode == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  NameValueNode->Name = StrDuplicate(Name);
  NameValueNode->Value = StrDuplicate(u"");
  NameValueNode->EditValue = StrDuplicate(u"");
  const bool IsWhole = NameValueNode->Name && NameValueNode->Value && NameValueNode->EditValue;
  return IsWhole ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

// When the pool runs out the request stays as it was.
EFI_STATUS AppendElement(CONFIG_REQUEST& Request, const CHAR16* Element) {
  const UINTN Length = StrLen(Element);
  if (Request.RequestSpareChars < Length) {
    const UINTN Spare = std::max(Length, REQUEST_GROWTH_STEP);
    PoolString NewStr = PoolNewArray<CHAR16>(StrLen(Request.ConfigRequest.get()) + Spare + 1);
    if (!NewStr) {
      return EFI_OUT_OF_RESOURCES;
    }
    StrCopy(NewStr.get(), Request.ConfigRequest.get());
    Request.ConfigRequest = std::move(NewStr);
    Request.RequestSpareChars = Spare;
  }
  StrAppend(Request.ConfigRequest.get(), Element);
  Request.RequestSpareChars -= Length;
  ++Request.RequestElementCount;
  return EFI_SUCCESS;
}

// Null when the pool has run out.
CONFIG_REQUEST* RequestOfForm(FORM_RECORD& Form, STORAGE_RECORD& Storage) {
  if (auto* Known = Form.StorageRequests.Find([&](const auto& Entry) { return Entry.Storage == &Storage; })) {
    return &Known->Request;
  }
  PoolString Header = StrDuplicate(Storage.ConfigHeader.get());
  FORM_STORAGE_REQUEST* ConfigInfo = Header ? Form.StorageRequests.AppendNew() : nullptr;
  if (ConfigInfo == nullptr) {
    return nullptr;
  }
  ConfigInfo->Storage = &Storage;
  ConfigInfo->Request.ConfigRequest = std::move(Header);
  return &ConfigInfo->Request;
}

}  // namespace

EFI_STATUS ParseStore(PARSE_STATE& State, OpReader& Reader) {
  switch (Reader.OpCode()) {
    case EFI_IFR_VARSTORE_OP: return ParseBufferStore(State.FormSet, Reader);
    case EFI_IFR_VARSTORE_NAME_VALUE_OP: return ParseNameValueStore(State.FormSet, Reader);
    default: return ParseVariableStore(State.FormSet, Reader);
  }
}

EFI_STATUS BindQuestionToStore(PARSE_STATE& State, STATEMENT_RECORD& Question) {
  if (Question.VarStoreId == 0) {
    return EFI_SUCCESS;
  }
  if (PcdLegacyVarNameSupport && Question.Operand == EFI_IFR_NUMERIC_OP && NextOpIsVarEqName(State.Following)) {
    RETURN_IF_ERROR(MakeOffsetNameString(State.FormSet, Question));
  }
  Question.Storage = FindStorageById(State.FormSet, Question.VarStoreId);
  if (Question.Storage == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Question.Storage->HoldsBuffer()) {
    // A name that the package lacks becomes the missing text; one that the pool has no room for ends the parse.
    Question.VariableName = BrowserStringGetOrNull(Question.VarStoreInfo, State.FormSet.PackageListHandle);
    if (!Question.VariableName) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  return Question.IsStoredIn(STORE_KIND_NAME_VALUE) ? AddNameValue(*Question.Storage, Question.VariableName.get())
                                                    : EFI_SUCCESS;
}

EFI_STATUS AddRequestElement(STATEMENT_RECORD& Question, FORM_RECORD& Form) {
  if (!Question.HasEditCopy()) {
    return EFI_SUCCESS;
  }
  STORAGE_RECORD& Storage = *Question.Storage;
  PoolString Element;
  if (Storage.HoldsBuffer()) {
    if (!RangeFits(Question.VarStoreInfo, Question.StoreWidth, Storage.Size)) {
      return EFI_INVALID_PARAMETER;
    }
    CHAR16 Block[sizeof("&OFFSET=FFFF&WIDTH=FFFF")];
    UnicodeFormat(Block, sizeof(Block), u"&OFFSET=%x&WIDTH=%x", Question.VarStoreInfo, Question.StoreWidth);
    Question.BlockElement = StrDuplicate(Block);
    Element = StrDuplicate(Block);
    if (!Question.BlockElement) {
      return EFI_OUT_OF_RESOURCES;
    }
  } else {
    Element = PoolStringJoinOrNull({u"&", Question.VariableName.get()});
  }
  if (!Element) {
    return EFI_OUT_OF_RESOURCES;
  }

  // A driver that checks a password itself is never asked to hand it out.
  const bool IsDriversSecret = Question.Operand == EFI_IFR_PASSWORD_OP && Question.WantsCallback();
  if (!Storage.ConfigHeader || IsDriversSecret) {
    return EFI_SUCCESS;
  }
  CONFIG_REQUEST* FormRequest = RequestOfForm(Form, Storage);
  if (FormRequest == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  RETURN_IF_ERROR(AppendElement(Storage.Request, Element.get()));
  return AppendElement(*FormRequest, Element.get());
}

}  // namespace Lorimel
