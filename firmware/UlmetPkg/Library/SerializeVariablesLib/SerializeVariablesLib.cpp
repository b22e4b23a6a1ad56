// Packs variables into records, and unpacks them again.
#include <Library/ByteReader.h>
#include <Library/ListLib.h>
#include <Library/SerializeVariablesLib.h>
#include <Library/VariableLib.h>

namespace {

constexpr UINTN RECORD_OVERHEAD = 3 * sizeof(UINT32) + sizeof(EFI_GUID);

// Views into the walked bytes, where nothing is aligned.
struct VARIABLE_RECORD {
  Bytes Name;
  const EFI_GUID* VendorGuid;
  UINT32 Attributes;
  Bytes Data;
  UINTN SizeUsed;
};

void CheckImage(const SERIALIZED_VARS_INSTANCE* Image) {
  CheckRecordSignature(Image->Signature, SERIALIZED_VARS_INSTANCE::SIGNATURE);
}

bool IsExactlyOneString(Bytes Name) {
  return !Name.empty() && ByteReader{Name}.Ucs2String().size() == Name.size();
}

EFI_STATUS VarRecordUnpack(Bytes Buffer, VARIABLE_RECORD& Record) {
  ByteReader Reader{Buffer};
  Record.Name = Reader.Bytes(Reader.Read<UINT32>());
  Record.VendorGuid = Reader.View<EFI_GUID>();
  Record.Attributes = Reader.Read<UINT32>();
  Record.Data = Reader.Bytes(Reader.Read<UINT32>());
  Record.SizeUsed = Reader.Offset();
  return Reader.Overran() || !IsExactlyOneString(Record.Name) ? EFI_INVALID_PARAMETER : EFI_SUCCESS;
}

EFI_STATUS ForEachRecordInBuffer(VARIABLE_RECORD_CALLBACK Callback, void* Context, Bytes Buffer) {
  EFI_STATUS Status = EFI_SUCCESS;
  UINTN Offset = 0;
  while (!EFI_ERROR(Status) && Offset < Buffer.size()) {
    VARIABLE_RECORD Record{};
    RETURN_IF_ERROR(VarRecordUnpack(Buffer.subspan(Offset), Record));
    const PoolString Name{static_cast<CHAR16*>(PoolAllocateCopy(Record.Name.size(), Record.Name.data()))};
    if (!Name) {
      return EFI_OUT_OF_RESOURCES;
    }
    Offset += Record.SizeUsed;
    Status =
        Callback(Context, Name.get(), Record.VendorGuid, Record.Attributes, Record.Data.size(), Record.Data.data());
  }
  if (Offset != Buffer.size()) {
    DEBUG(ERRLVL_ERROR, "Deserialize variables error: TotalSizeUsed(%d) != MaxSize(%d)\n", Offset, Buffer.size());
    return EFI_INVALID_PARAMETER;
  }
  return Status;
}

EFI_STATUS RecordCallbackAccept(void* /*Context*/, const CHAR16* /*Name*/, const EFI_GUID* /*VendorGuid*/,
                                UINT32 /*Attributes*/, UINTN /*DataSize*/, const void* /*Data*/) {
  return EFI_SUCCESS;
}

EFI_STATUS RecordCallbackAddToImage(void* Image, const CHAR16* Name, const EFI_GUID* VendorGuid, UINT32 Attributes,
                                    UINTN DataSize, const void* Data) {
  return VarImageAdd(static_cast<SERIALIZED_VARS_INSTANCE*>(Image), Name, VendorGuid, Attributes, DataSize, Data);
}

// A refusal is only noted, in the status that the context points to, so that the later variables are not lost with it.
EFI_STATUS RecordCallbackSetVariable(void* Context, const CHAR16* Name, const EFI_GUID* VendorGuid, UINT32 Attributes,
                                     UINTN DataSize, const void* Data) {
  const EFI_STATUS Status = gRT->SetVariable(Name, VendorGuid, Attributes, DataSize, Data);
  if (auto& FirstFailure = *static_cast<EFI_STATUS*>(Context); !EFI_ERROR(FirstFailure)) {
    FirstFailure = Status;
  }
  return EFI_SUCCESS;
}

EFI_STATUS VarImageReserve(SERIALIZED_VARS_INSTANCE* Instance, UINTN Size) {
  const UINTN Needed = Instance->DataSize + Size;
  if (Needed <= Instance->BufferSize) {
    return EFI_SUCCESS;
  }
  PoolPtr<UINT8[]> Larger{static_cast<UINT8*>(PoolAllocate(2 * Needed))};
  if (!Larger) {
    return EFI_OUT_OF_RESOURCES;
  }
  CopyMem(Larger.get(), Instance->Buffer.get(), Instance->DataSize);
  Instance->Buffer = std::move(Larger);
  Instance->BufferSize = 2 * Needed;
  return EFI_SUCCESS;
}

void VarImageAppendBytes(SERIALIZED_VARS_INSTANCE* Instance, const void* Data, UINTN Size) {
  ASSERT(Instance != nullptr);
  ASSERT(Data != nullptr);
  ASSERT((Instance->DataSize + Size) <= Instance->BufferSize);
  CopyMem(Instance->Buffer.get() + Instance->DataSize, Data, Size);
  Instance->DataSize += Size;
}

}  // namespace

EFI_STATUS VarImageNew(VarImagePtr& Image) {
  Image.reset(PoolNew<SERIALIZED_VARS_INSTANCE>().release());
  return Image ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS VarImageFree(SERIALIZED_VARS_INSTANCE* Image) {
  CheckImage(Image);
  if (Image->Signature != SERIALIZED_VARS_INSTANCE::SIGNATURE) {
    return EFI_INVALID_PARAMETER;
  }
  // Volatile, or the compiler would drop a store to an object that is about to end.
  static_cast<volatile UINT32&>(Image->Signature) = 0;
  PoolDeleter{}(Image);
  return EFI_SUCCESS;
}

EFI_STATUS VarImageFromBuffer(VarImagePtr& Image, const void* Buffer, UINTN Size) {
  VarImagePtr Filled;
  RETURN_IF_ERROR(VarImageNew(Filled));
  RETURN_IF_ERROR(ForEachRecordInBuffer(RecordCallbackAccept, nullptr, BytesAt(Buffer, Size)));
  RETURN_IF_ERROR(ForEachRecordInBuffer(RecordCallbackAddToImage, Filled.get(), BytesAt(Buffer, Size)));
  Image = std::move(Filled);
  return EFI_SUCCESS;
}

EFI_STATUS VarImageAdd(SERIALIZED_VARS_INSTANCE* Image, const CHAR16* Name, const EFI_GUID* VendorGuid,
                       UINT32 Attributes, UINTN DataSize, const void* Data) {
  CheckImage(Image);
  const UINT32 NameSize = StrSize(Name);
  const UINT32 StoredDataSize = DataSize;
  RETURN_IF_ERROR(VarImageReserve(Image, RECORD_OVERHEAD + NameSize + DataSize));
  for (const Bytes Field : {BytesOf(NameSize), BytesAt(Name, NameSize), BytesOf(*VendorGuid), BytesOf(Attributes),
                            BytesOf(StoredDataSize), BytesAt(Data, DataSize)}) {
    VarImageAppendBytes(Image, Field.data(), Field.size());
  }
  return EFI_SUCCESS;
}

EFI_STATUS VarImageToBuffer(const SERIALIZED_VARS_INSTANCE* Image, void* Buffer, UINTN* Size) {
  CheckImage(Image);
  if (Size == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (*Size < Image->DataSize) {
    *Size = Image->DataSize;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (Buffer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Size = Image->DataSize;
  CopyMem(Buffer, Image->Buffer.get(), Image->DataSize);
  return EFI_SUCCESS;
}

EFI_STATUS VarImageApply(const SERIALIZED_VARS_INSTANCE* Image) {
  EFI_STATUS FirstFailure = EFI_SUCCESS;
  RETURN_IF_ERROR(ForEachImageVariable(Image, RecordCallbackSetVariable, &FirstFailure));
  return FirstFailure;
}

EFI_STATUS ForEachImageVariable(const SERIALIZED_VARS_INSTANCE* Image, VARIABLE_RECORD_CALLBACK Callback,
                                void* Context) {
  CheckImage(Image);
  return ForEachRecordInBuffer(Callback, Context, {Image->Buffer.get(), Image->DataSize});
}

EFI_STATUS ForEachSystemVariable(VARIABLE_RECORD_CALLBACK Callback, void* Context) {
  VariableNames Each;
  EFI_STATUS Status;
  while (!EFI_ERROR(Status = Each.Next())) {
    PoolBuffer Value;
    UINT32 Attributes = 0;
    RETURN_IF_ERROR(VariableReadAlloc(Each.Name(), &Each.Guid(), &Value, &Attributes));
    RETURN_IF_ERROR(Callback(Context, Each.Name(), &Each.Guid(), Attributes, Value.Size(), Value.Data()));
  }
  return Status == EFI_NOT_FOUND ? EFI_SUCCESS : Status;
}
