// Loads the non-volatile variables from the NvVars file, and saves them to it.
#include <Library/ByteReader.h>
#include <Library/DebugLib.h>
#include <Library/FileHandleLib.h>
#include <Library/ProtocolLib.h>
#include <Library/SerializeVariablesLib.h>
#include <Library/VariableFileLib.h>
#include <Library/VariableLib.h>
#include <Protocol/SimpleFileSystem.h>

#include <optional>

namespace {

constexpr const CHAR16* NV_VARS_FILE = u"NvVars";

// While this variable exists, the store is at least as new as the file.
constexpr const CHAR16* MARKER_NAME = u"NvVars";
constexpr EFI_GUID MARKER_GUID = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid;

EFI_HANDLE mRememberedFs = nullptr;

bool HasMarker() {
  UINT8 Value = 0;
  UINTN Size = sizeof(Value);
  return !EFI_ERROR(gRT->GetVariable(MARKER_NAME, &MARKER_GUID, nullptr, &Size, &Value));
}

void WriteMarker() {
  VariableWrite(MARKER_NAME, MARKER_GUID, VARIABLE_NV_BS_RT, BytesOf(UINT8{1}));
}

EFI_STATUS OpenNvVarsFile(EFI_HANDLE FsHandle, bool ReadOnly, FilePtr& File) {
  const UINT64 Mode = ReadOnly ? EFI_FILE_MODE_READ : EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE | EFI_FILE_MODE_CREATE;
  return FileOpenOnVolume(FsHandle, NV_VARS_FILE, Mode, File);
}

// Null for a directory too.
PoolPtr<EFI_FILE_INFO> RegularFileInfo(EFI_FILE_PROTOCOL* File) {
  PoolPtr<EFI_FILE_INFO> Info{FileInfoGet(File)};
  return Info && (Info->Attribute & EFI_FILE_DIRECTORY) == 0 ? std::move(Info) : nullptr;
}

// Nothing when it is no regular file.
std::optional<UINTN> NvVarsFileSizeGet(EFI_FILE_PROTOCOL* File) {
  const PoolPtr<EFI_FILE_INFO> Info = RegularFileInfo(File);
  return Info ? std::optional{Info->FileSize} : std::nullopt;
}

EFI_STATUS TruncateFileToZero(EFI_FILE_PROTOCOL* File) {
  const PoolPtr<EFI_FILE_INFO> Info = RegularFileInfo(File);
  if (!Info) {
    return EFI_INVALID_PARAMETER;
  }
  return std::exchange(Info->FileSize, 0) == 0 ? EFI_SUCCESS : FileInfoSet(File, Info.get());
}

// Only a file that outgrows its space has the volume count what is free.
bool LacksRoom(EFI_FILE_PROTOCOL* File, UINTN Size) {
  const PoolPtr<EFI_FILE_INFO> Info = RegularFileInfo(File);
  if (!Info || Info->FileSize == 0 || Size <= Info->PhysicalSize) {
    return false;
  }
  PoolBuffer Volume;
  Volume.Fill(
      [&](UINTN* Room, void* Buffer) { return File->GetInfo(File, &EFI_FILE_SYSTEM_INFO::Guid, Room, Buffer); });
  const auto FreeSpace = ReadAt<UINT64>(Volume.View(), offsetof(EFI_FILE_SYSTEM_INFO, FreeSpace));
  return FreeSpace && *FreeSpace < Size - Info->PhysicalSize;
}

PoolPtr<void> ReadWholeFile(EFI_FILE_PROTOCOL* File, UINTN Size) {
  PoolPtr<void> Contents{PoolAllocate(Size)};
  UINTN SizeRead = Size;
  if (!Contents || EFI_ERROR(FileDataRead(File, &SizeRead, Contents.get())) || SizeRead != Size) {
    return nullptr;
  }
  return Contents;
}

// A record without attributes stands for a variable that did not exist.
EFI_STATUS CollectPriorValue(void* Prior, const CHAR16* Name, const EFI_GUID* VendorGuid, UINT32 /*Attributes*/,
                             UINTN /*DataSize*/, const void* /*Data*/) {
  static constexpr UINT8 NOTHING = 0;
  PoolBuffer Value;
  UINT32 Attributes = 0;
  if (EFI_ERROR(VariableReadAlloc(Name, VendorGuid, &Value, &Attributes))) {
    Attributes = 0;
  }
  return VarImageAdd(static_cast<SERIALIZED_VARS_INSTANCE*>(Prior), Name, VendorGuid, Attributes, Value.Size(),
                     Value ? Value.Data() : &NOTHING);
}

// Puts a variable back as it was before the restore, also where the restore gave it other attributes or appended to it.
// One that the restore left as it was is not touched.
EFI_STATUS PutBackPriorValue(void* /*Context*/, const CHAR16* Name, const EFI_GUID* VendorGuid, UINT32 Attributes,
                             UINTN DataSize, const void* Data) {
  PoolBuffer Value;
  UINT32 Current = 0;
  const bool Exists = !EFI_ERROR(VariableReadAlloc(Name, VendorGuid, &Value, &Current));
  if (Exists ? Current == Attributes && BytesEqual(Value.View(), BytesAt(Data, DataSize)) : Attributes == 0) {
    return EFI_SUCCESS;
  }
  VariableDelete(Name, *VendorGuid);
  if (Attributes != 0) {
    gRT->SetVariable(Name, VendorGuid, Attributes, DataSize, Data);
  }
  return EFI_SUCCESS;
}

// Prior is given what the variables that the file names were before, so that the restore can be taken back.
EFI_STATUS RestoreVariablesFromFile(EFI_HANDLE FsHandle, UINTN& FileSize, VarImagePtr& Prior) {
  FilePtr File;
  if (const EFI_STATUS Status = OpenNvVarsFile(FsHandle, true, File); EFI_ERROR(Status)) {
    DEBUG(ERRLVL_INFO, "FsAccess: Could not open NV Variables file on this file system\n");
    return Status;
  }
  FileSize = NvVarsFileSizeGet(File.get()).value_or(0);
  const PoolPtr<void> Contents = FileSize != 0 ? ReadWholeFile(File.get(), FileSize) : nullptr;
  if (!Contents) {
    return EFI_UNSUPPORTED;
  }
  DEBUG(ERRLVL_INFO, "FsAccess: Read %d bytes from NV Variables file\n", FileSize);
  VarImagePtr Image;
  RETURN_IF_ERROR(VarImageFromBuffer(Image, Contents.get(), FileSize));
  // Without the pool for it, the restore goes on all the same: a file that is not restored would be overwritten.
  if (!EFI_ERROR(VarImageNew(Prior))) {
    ForEachImageVariable(Image.get(), CollectPriorValue, Prior.get());
  }
  return VarImageApply(Image.get());
}

EFI_STATUS LoadNvVarsFromFs(EFI_HANDLE FsHandle, VarImagePtr& Prior) {
  DEBUG(ERRLVL_INFO, "FsAccess: LoadNvVarsFromFs\n");
  if (HasMarker()) {
    DEBUG(ERRLVL_INFO, "NV Variables were already loaded\n");
    return EFI_ALREADY_STARTED;
  }
  UINTN FileSize = 0;
  if (const EFI_STATUS Status = RestoreVariablesFromFile(FsHandle, FileSize, Prior); EFI_ERROR(Status)) {
    DEBUG(ERRLVL_INFO, "Error while restoring NV variable data\n");
    return Status;
  }
  WriteMarker();
  DEBUG(ERRLVL_INFO, "FsAccess: Read NV Variables file (size=%d)\n", FileSize);
  return EFI_SUCCESS;
}

EFI_STATUS CollectNonVolatileVariable(void* Image, const CHAR16* Name, const EFI_GUID* VendorGuid, UINT32 Attributes,
                                      UINTN DataSize, const void* Data) {
  if ((Attributes & EFI_VARIABLE_NON_VOLATILE) == 0) {
    return EFI_SUCCESS;
  }
  return VarImageAdd(static_cast<SERIALIZED_VARS_INSTANCE*>(Image), Name, VendorGuid, Attributes, DataSize, Data);
}

EFI_STATUS SerializeNonVolatileVariables(PoolBuffer& Contents) {
  VarImagePtr Image;
  RETURN_IF_ERROR(VarImageNew(Image));
  RETURN_IF_ERROR(ForEachSystemVariable(CollectNonVolatileVariable, Image.get()));
  return Contents.Fill([&](UINTN* Size, void* Buffer) { return VarImageToBuffer(Image.get(), Buffer, Size); });
}

EFI_STATUS ReplaceNvVarsFile(EFI_HANDLE FsHandle) {
  PoolBuffer Contents;
  RETURN_IF_ERROR(SerializeNonVolatileVariables(Contents));
  FilePtr File;
  if (const EFI_STATUS Status = OpenNvVarsFile(FsHandle, false, File); EFI_ERROR(Status)) {
    DEBUG(ERRLVL_INFO, "FsAccess: Unable to open file to saved NV Variables\n");
    return Status;
  }
  // The variables of the last save are better than none.
  if (LacksRoom(File.get(), Contents.Size())) {
    return EFI_VOLUME_FULL;
  }
  RETURN_IF_ERROR(TruncateFileToZero(File.get()));
  UINTN Size = Contents.Size();
  RETURN_IF_ERROR(FileDataWrite(File.get(), &Size, Contents.Data()));
  // The file system may keep the data in its caches until the file is closed.
  RETURN_IF_ERROR(FileClose(File.release()));
  DEBUG(ERRLVL_INFO, "Saved NV Variables to NvVars file\n");
  return EFI_SUCCESS;
}

EFI_STATUS WriteNvVarsFile(EFI_HANDLE FsHandle) {
  const EFI_STATUS Status = ReplaceNvVarsFile(FsHandle);
  if (EFI_ERROR(Status)) {
    DEBUG(ERRLVL_INFO, "FsAccess: NV Variables not saved: %r\n", Status);
  }
  return Status;
}

// Once the variables are saved elsewhere, the file left here is older than they are. Emptied it restores nothing, and
// read-only it keeps its file system from taking the variables at a later start, before the one that has them now.
void RetireNvVarsFile(EFI_HANDLE FsHandle) {
  FilePtr File;
  EFI_STATUS Status = FileOpenOnVolume(FsHandle, NV_VARS_FILE, EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE, File);
  if (const PoolPtr<EFI_FILE_INFO> Info = !EFI_ERROR(Status) ? RegularFileInfo(File.get()) : nullptr) {
    Info->FileSize = 0;
    Info->Attribute |= EFI_FILE_READ_ONLY;
    Status = FileInfoSet(File.get(), Info.get());
    const EFI_STATUS Closed = FileClose(File.release());
    Status = EFI_ERROR(Status) ? Status : Closed;
  }
  if (EFI_ERROR(Status)) {
    DEBUG(ERRLVL_INFO, "FsAccess: Could not empty the NV Variables file left behind: %r\n", Status);
  }
}

}  // namespace

EFI_STATUS AttachNvVarsFileSystem(EFI_HANDLE FsHandle) {
  const bool WasLoaded = HasMarker();
  VarImagePtr Prior;
  LoadNvVarsFromFs(FsHandle, Prior);
  if (const EFI_STATUS Status = WriteNvVarsFile(FsHandle); EFI_ERROR(Status)) {
    // A file system that cannot take the variables keeps a file that may be older than the next one's, and the next
    // one's file is restored onto what there was before this one's.
    if (Prior) {
      ForEachImageVariable(Prior.get(), PutBackPriorValue, nullptr);
    }
    if (!WasLoaded) {
      VariableDelete(MARKER_NAME, MARKER_GUID);
    }
    return Status;
  }
  // Also when there was nothing to load: a warm restart must not put this file over what a system has written since.
  WriteMarker();
  mRememberedFs = FsHandle;
  return EFI_SUCCESS;
}

EFI_STATUS SaveNvVarsToRememberedFs() {
  if (mRememberedFs == nullptr) {
    return EFI_NOT_STARTED;
  }
  const EFI_STATUS Status = WriteNvVarsFile(mRememberedFs);
  if (!EFI_ERROR(Status)) {
    return Status;
  }
  // The variables are newer than any file, so they go to the first other file system that takes them.
  for (const auto [Handle, FileSystem] : HandlesWith<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>()) {
    if (Handle != mRememberedFs && !EFI_ERROR(WriteNvVarsFile(Handle))) {
      RetireNvVarsFile(std::exchange(mRememberedFs, Handle));
      return EFI_SUCCESS;
    }
  }
  return Status;
}
