// Parsing the stores of a form set, binding questions to them, and building the requests that ask for their values.
#include "LorimelDxe/FormSet/Strings.h"
#include "LorimelDxe/Parser/ParseState.h"

#include <Library/HiiLib.h>

namespace Lorimel {
namespace {

// Requests grow by this many characters, so that the many small elements cause few reallocations.
constexpr UINTN REQUEST_GROWTH_STEP = 1024;

STORAGE_RECORD& NewStorageRecord(FORMSET_RECORD& FormSet, STORE_KIND Kind, EFI_VARSTORE_ID Id, const EFI_GUID& Guid) {
  STORAGE_RECORD* Storage = FormSet.Storages.AppendNew();
  ASSERT(Storage != nullptr);
  Storage->StoreKind = Kind;
  Storage->VarStoreId = Id;
  Storage->StoreGuid = Guid;
  return *Storage;
}

// A driver without a device path gets no header, and its store no requests.
void BuildStorageConfigHeader(const FORMSET_RECORD& FormSet, STORAGE_RECORD& Storage) {
  Storage.ConfigHeader = HiiConfigHdrBuild(&Storage.StoreGuid, Storage.Name.get(), FormSet.OwnerDriverHandle);
  if (Storage.ConfigHeader) {
    PoolStringReplace(Storage.Request.ConfigRequest, Storage.ConfigHeader.get());
  }
}

void SetUpBufferStore(const FORMSET_RECORD& FormSet, STORAGE_RECORD& Storage, Bytes AsciiName) {
  Storage.SavedData = NewBytes(Storage.Size);
  Storage.EditData = NewBytes(Storage.Size);
  Storage.Name = PoolNewArray<CHAR16>(AsciiName.size() + 1);
  ASSERT(Storage.Name != nullptr, "Storage->Name != nullptr");
  std::ranges::copy(AsciiName, Storage.Name.get());
  BuildStorageConfigHeader(FormSet, Storage);
}

void ParseBufferStore(FORMSET_RECORD& FormSet, OpReader& Reader) {
  const auto Fields = Reader.Fixed<EFI_IFR_VARSTORE>();
  STORAGE_RECORD& Storage = NewStorageRecord(FormSet, STORE_KIND_BUFFER, Fields.VarStoreId, Fields.Guid);
  Storage.Size = Fields.Size;
  SetUpBufferStore(FormSet, Storage, Reader.AsciiString());
}

void ParseNameValueStore(FORMSET_RECORD& FormSet, OpReader& Reader) {
  const auto Fields = Reader.Fixed<EFI_IFR_VARSTORE_NAME_VALUE>();
  BuildStorageConfigHeader(FormSet, NewStorageRecord(FormSet, STORE_KIND_NAME_VALUE, Fields.VarStoreId, Fields.Guid));
}

void ParseVariableStore(FORMSET_RECORD& FormSet, OpReader& Reader) {
  const auto Fields = Reader.Fixed<EFI_IFR_VARSTORE_EFI>();
  STORAGE_RECORD& Storage = NewStorageRecord(FormSet, STORE_KIND_EFI_VARIABLE, Fields.VarStoreId, Fields.Guid);
  Storage.VariableAttributes = Fields.Attributes;
  Storage.Size = Reader.ReadOptional<UINT16>();
  if (Reader.Op.Data.size() > sizeof(Fields) + sizeof(Storage.Size)) {
    Storage.StoreKind = STORE_KIND_EFI_VARIABLE_BUFFER;
    SetUpBufferStore(FormSet, Storage, Reader.AsciiString());
  }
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

void AddNameValue(STORAGE_RECORD& Storage, const CHAR16* Name) {
  NAME_VALUE_RECORD* NameValueNode = Storage.NameValues.AppendNew();
  ASSERT(NameValueNode != nullptr);
  NameValueNode->Name = StrDuplicate(Name);
  ASSERT(NameValueNode->Name != nullptr);
  NameValueNode->Value = StrDuplicate(u"");
  ASSERT(NameValueNode->Value != nullptr);
  NameValueNode->EditValue = StrDuplicate(u"");
  ASSERT(NameValueNode->EditValue != nullptr);
}

void AppendElement(CONFIG_REQUEST& Request, const CHAR16* Element) {
  const UINTN Length = StrLen(Element);
  if (Request.RequestSpareChars < Length) {
    Request.RequestSpareChars = std::max(Length, REQUEST_GROWTH_STEP);
    PoolString NewStr = PoolNewArray<CHAR16>(StrLen(Request.ConfigRequest.get()) + Request.RequestSpareChars + 1);
    ASSERT(NewStr != nullptr);
    StrCopy(NewStr.get(), Request.ConfigRequest.get());
    Request.ConfigRequest = std::move(NewStr);
  }
  StrAppend(Request.ConfigRequest.get(), Element);
  Request.RequestSpareChars -= Length;
  ++Request.RequestElementCount;
}

CONFIG_REQUEST& RequestOfForm(FORM_RECORD& Form, STORAGE_RECORD& Storage) {
  if (auto* Known = Form.StorageRequests.Find([&](const auto& Entry) { return Entry.Storage == &Storage; })) {
    return Known->Request;
  }
  FORM_STORAGE_REQUEST* ConfigInfo = Form.StorageRequests.AppendNew();
  ASSERT(ConfigInfo != nullptr);
  ConfigInfo->Storage = &Storage;
  PoolStringReplace(ConfigInfo->Request.ConfigRequest, Storage.ConfigHeader.get());
  return ConfigInfo->Request;
}

}  // namespace

EFI_STATUS ParseStore(PARSE_STATE& State, OpReader& Reader) {
  switch (Reader.OpCode()) {
    case EFI_IFR_VARSTORE_OP: ParseBufferStore(State.FormSet, Reader); break;
    case EFI_IFR_VARSTORE_NAME_VALUE_OP: ParseNameValueStore(State.FormSet, Reader); break;
    default: ParseVariableStore(State.FormSet, Reader); break;
  }
  return EFI_SUCCESS;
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
    Question.VariableName = BrowserStringGet(Question.VarStoreInfo, State.FormSet.PackageListHandle);
  }
  if (Question.IsStoredIn(STORE_KIND_NAME_VALUE)) {
    AddNameValue(*Question.Storage, Question.VariableName.get());
  }
  return EFI_SUCCESS;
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
    PoolStringReplace(Question.BlockElement, Block);
    PoolStringReplace(Element, Block);
  } else {
    Element = PoolStringJoin({u"&", Question.VariableName.get()});
  }

  // A driver that checks a password itself is never asked to hand it out.
  const bool IsDriversSecret = Question.Operand == EFI_IFR_PASSWORD_OP && Question.WantsCallback();
  if (Storage.ConfigHeader && !IsDriversSecret) {
    AppendElement(Storage.Request, Element.get());
    AppendElement(RequestOfForm(Form, Storage), Element.get());
  }
  return EFI_SUCCESS;
}

}  // namespace Lorimel
