// Rewrites a registered form between two labels.
#include <Library/ByteReader.h>
#include <Library/DebugLib.h>
#include <Library/HiiLib.h>
#include <Library/HiiRanges.h>

namespace {

// The label with which a buffer begins.
Bytes LabelOf(const IFR_OPCODE_BUFFER& Buffer) {
  return (*IfrOps{{Buffer.Data, Buffer.Used}}.begin()).Data;
}

// The place just after the label's first occurrence in the form, or null.
const UINT8* FindStart(HiiPackage Package, const EFI_GUID* FormSetGuid, EFI_FORM_ID FormId, Bytes Label) {
  bool InFormSet = FormSetGuid == nullptr;
  bool InForm = false;
  for (const IfrOp Op : OpCodesOf(Package)) {
    if (Op.Type() == EFI_IFR_FORM_SET_OP && FormSetGuid != nullptr) {
      InFormSet = ReadAt<EFI_GUID>(Op.Body()) == *FormSetGuid;
    } else if (Op.Type() == EFI_IFR_FORM_OP || Op.Type() == EFI_IFR_FORM_MAP_OP) {
      InForm = ReadAt<EFI_FORM_ID>(Op.Body()) == FormId;
    }
    if (InFormSet && InForm && BytesEqual(Op.Data, Label)) {
      return std::to_address(Op.Data.end());
    }
  }
  return nullptr;
}

// The place of the label's first occurrence, or null.
const UINT8* FindEnd(Bytes OpCodes, Bytes Label) {
  for (const IfrOp Op : IfrOps{OpCodes}) {
    if (BytesEqual(Op.Data, Label)) {
      return Op.Data.data();
    }
  }
  return nullptr;
}

// Appends the updated package to Output. Not-found, when the package has no such place, appends nothing.
EFI_STATUS HiiFormUpdateWorker(const EFI_GUID* FormSetGuid, EFI_FORM_ID FormId, HiiPackage Package,
                               const IFR_OPCODE_BUFFER& Start, const IFR_OPCODE_BUFFER* End,
                               PoolVector<UINT8>& Output) {
  const UINT8* PackageEnd = std::to_address(Package.Data.end());
  const UINT8* From = FindStart(Package, FormSetGuid, FormId, LabelOf(Start));
  const UINT8* To = From != nullptr && End != nullptr ? FindEnd({From, PackageEnd}, LabelOf(*End)) : From;
  if (To == nullptr) {
    return EFI_NOT_FOUND;
  }

  const Bytes Before{Package.Body().data(), From};
  const Bytes Inserted = Bytes{Start.Data, Start.Used}.subspan(LabelOf(Start).size());
  const Bytes After{To, PackageEnd};
  const UINTN Length = sizeof(EFI_HII_PACKAGE_HEADER) + Before.size() + Inserted.size() + After.size();
  const auto Header = EFI_HII_PACKAGE_HEADER::Of(Package.Type(), Length);
  const bool Done = Length <= EFI_HII_PACKAGE_HEADER::MAX_LENGTH && Output.AppendAll(BytesOf(Header)) &&
                    Output.AppendAll(Before) && Output.AppendAll(Inserted) && Output.AppendAll(After);
  return Done ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

}  // namespace

EFI_STATUS HiiFormUpdate(EFI_HII_HANDLE HiiHandle, const EFI_GUID* FormSetGuid, EFI_FORM_ID FormId,
                         const IFR_OPCODE_BUFFER* StartOpCodeHandle, const IFR_OPCODE_BUFFER* EndOpCodeHandle) {
  ASSERT(HiiHandle != nullptr);
  ASSERT(StartOpCodeHandle != nullptr);
  HiiPackageListPtr OldList;
  RETURN_IF_ERROR(HiiPackageListExport(HiiHandle, OldList));

  PoolVector<UINT8> NewList;
  if (!NewList.Reserve(OldList->PackageLength + StartOpCodeHandle->Used) || !NewList.AppendAll(BytesOf(*OldList))) {
    return EFI_OUT_OF_RESOURCES;
  }
  bool Updated = false;
  for (const HiiPackage Package : PackagesOf(*OldList)) {
    const EFI_STATUS Status =
        HiiFormUpdateWorker(FormSetGuid, FormId, Package, *StartOpCodeHandle, EndOpCodeHandle, NewList);
    if (Status == EFI_SUCCESS) {
      Updated = true;
    } else if (Status != EFI_NOT_FOUND || !NewList.AppendAll(Package.Data)) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  if (!Updated) {
    return EFI_NOT_FOUND;
  }

  auto* Header = reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER*>(NewList.data());
  Header->PackageLength = static_cast<UINT32>(NewList.size());
  return gHiiDatabaseProtocol->UpdatePackageList(gHiiDatabaseProtocol, HiiHandle, Header);
}

FormSection::FormSection(UINT16 StartLabel, UINT16 EndLabel) : Start{HiiOpCodeBufferNew()}, End{HiiOpCodeBufferNew()} {
  HiiOpCodeLabel(Start.get(), StartLabel);
  HiiOpCodeLabel(End.get(), EndLabel);
}
