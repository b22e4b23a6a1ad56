// The file protocol: paths, open modes and positions.
#include "Storage/Fat/File.h"

#include <Guid/FileInfo.h>
#include <Library/EventLib.h>

#include "Storage/Fat/Info.h"

namespace Fat {
namespace {

constexpr CHAR16 SEPARATOR = u'\\';
constexpr UINT64 MODE_READ_WRITE = EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;
constexpr UINT64 MODE_CREATE = MODE_READ_WRITE | EFI_FILE_MODE_CREATE;

// Takes the first name off a path, with the separators behind it.
NameView TakeName(NameView& Path) {
  const NameView Name{Path.data(), std::min(Path.find(SEPARATOR), Path.size())};
  Path.remove_prefix(std::min(Path.find_first_not_of(SEPARATOR, Name.size()), Path.size()));
  return Name;
}

// Goes from a directory to what one name of a path stands for.
EFI_STATUS Step(Node& Directory, NameView Name, NodeRef& Next) {
  if (Name.empty() || Name == u".") {
    Next = Directory.Share();
  } else if (Name != u"..") {
    RETURN_IF_ERROR(Directory.OpenChild(Trimmed(Name), Next));
  } else if (Directory.Parent() != nullptr) {
    Next = Directory.Parent()->Share();
  }
  return Next ? EFI_SUCCESS : EFI_NOT_FOUND;
}

// With NewAttributes, a last name that does not exist is created.
EFI_STATUS Resolve(Node& From, NameView Path, std::optional<UINT8> NewAttributes, NodeRef& Found) {
  if (Path.starts_with(SEPARATOR)) {
    Found = From.Root().Share();
  } else {
    Found = From.IsDirectory() || Path.empty() ? From.Share() : From.Parent()->Share();
  }
  while (!Path.empty()) {
    const NodeRef Directory = std::move(Found);
    if (!Directory->IsDirectory()) {
      return EFI_NOT_FOUND;
    }
    const NameView Name = TakeName(Path);
    const EFI_STATUS Status = Step(*Directory, Name, Found);
    if (Status == EFI_NOT_FOUND && Path.empty() && NewAttributes) {
      RETURN_IF_ERROR(Directory->CreateChild(Trimmed(Name), *NewAttributes, Found));
    } else {
      RETURN_IF_ERROR(Status);
    }
  }
  return EFI_SUCCESS;
}

class File : public EFI_FILE_PROTOCOL {
 public:
  File(NodeRef Target, bool Writable)
      : EFI_FILE_PROTOCOL{.Revision = EFI_FILE_PROTOCOL_REVISION,
                          .Open = Enter<&File::OpenPath>,
                          .Close = OnClose,
                          .Delete = OnDelete,
                          .Read = Enter<&File::ReadNext>,
                          .Write = Enter<&File::WriteNext>,
                          .GetPosition = Enter<&File::Tell>,
                          .SetPosition = Enter<&File::Seek>,
                          .GetInfo = Enter<&File::Describe>,
                          .SetInfo = Enter<&File::Change>,
                          .Flush = Enter<&File::FlushChanges>},
        Target{std::move(Target)},
        Writable{Writable} {}

 private:
  // Event notifications use files too, and must not find the volume in the middle of a change.
  template <auto Member, typename... Arguments>
  static EFI_STATUS Enter(EFI_FILE_PROTOCOL* This, Arguments... Values) {
    const TplGuard Exclusive{TPL_CALLBACK};
    auto* Self = static_cast<File*>(This);
    RETURN_IF_ERROR(Self->Home().CheckMedium());
    return (Self->*Member)(Values...);
  }

  static EFI_STATUS OnClose(EFI_FILE_PROTOCOL* This) {
    const TplGuard Exclusive{TPL_CALLBACK};
    const PoolPtr<File> Self{static_cast<File*>(This)};
    return EFI_ERROR(Self->Home().CheckMedium()) ? EFI_SUCCESS : Self->Home().Flush();
  }

  static EFI_STATUS OnDelete(EFI_FILE_PROTOCOL* This) {
    const TplGuard Exclusive{TPL_CALLBACK};
    const EFI_STATUS Removal = Enter<&File::Remove>(This);
    return EFI_ERROR(OnClose(This)) || EFI_ERROR(Removal) ? EFI_WARN_DELETE_FAILURE : EFI_SUCCESS;
  }

  Volume& Home() const { return Target->Owner(); }

  EFI_STATUS CheckWritable() const {
    if (Home().IsReadOnly()) {
      return EFI_WRITE_PROTECTED;
    }
    return Writable ? Home().PermitChanges() : EFI_ACCESS_DENIED;
  }

  EFI_STATUS OpenPath(EFI_FILE_PROTOCOL** Handle, const CHAR16* Path, UINT64 Mode, UINT64 Attributes) {
    const bool Creates = Mode == MODE_CREATE;
    const bool Writes = Creates || Mode == MODE_READ_WRITE;
    if (Handle == nullptr || Path == nullptr || (!Writes && Mode != EFI_FILE_MODE_READ) ||
        (Creates && (Attributes & ~EFI_FILE_VALID_ATTR) != 0)) {
      return EFI_INVALID_PARAMETER;
    }
    if (Writes) {
      RETURN_IF_ERROR(Home().PermitChanges());
    }
    NodeRef Found;
    RETURN_IF_ERROR(Resolve(*Target, Path, Creates ? std::optional<UINT8>{Attributes} : std::nullopt, Found));
    // Whoever creates a read-only file may still fill it.
    const bool Fresh = Creates && (Attributes & EFI_FILE_READ_ONLY) != 0 && Found->Size() == 0;
    if (Writes && Found->IsReadOnly() && !Fresh) {
      return EFI_ACCESS_DENIED;
    }
    return NewHandle(std::move(Found), Writes, Handle);
  }

  EFI_STATUS ReadNext(UINTN* Size, void* Buffer) {
    if (Size == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    if (Target->IsDirectory()) {
      return ReadEntry(*Size, Buffer);
    }
    if (Buffer == nullptr && *Size != 0) {
      return EFI_INVALID_PARAMETER;
    }
    const UINTN Wanted = std::exchange(*Size, 0);
    if (Position > Target->Size()) {
      return EFI_DEVICE_ERROR;
    }
    const UINTN Length = std::min(Wanted, Target->Size() - Position);
    RETURN_IF_ERROR(Target->Contents().Read(Position, MutableBytesAt(Buffer, Length)));
    Position += Length;
    *Size = Length;
    return EFI_SUCCESS;
  }

  EFI_STATUS ReadEntry(UINTN& Size, void* Buffer) {
    ENTRY Entry;
    UINT32 Slot = Position;
    const EFI_STATUS Status = NextEntry(Target->Contents(), Slot, Entry);
    if (EFI_ERROR(Status)) {
      Size = 0;
      return Status == EFI_NOT_FOUND ? EFI_SUCCESS : Status;
    }
    RETURN_IF_ERROR(DescribeEntry(Entry, Home().Geometry, Size, Buffer));
    Position = Slot;
    return EFI_SUCCESS;
  }

  EFI_STATUS WriteNext(UINTN* Size, const void* Buffer) {
    if (Size == nullptr || (Buffer == nullptr && *Size != 0)) {
      return EFI_INVALID_PARAMETER;
    }
    const Bytes Data = BytesAt(Buffer, std::exchange(*Size, 0));
    if (Target->IsDirectory()) {
      return EFI_UNSUPPORTED;
    }
    RETURN_IF_ERROR(CheckWritable());
    if (!Data.empty()) {
      RETURN_IF_ERROR(Target->Write(Position, Data));
    }
    Position += Data.size();
    *Size = Data.size();
    return EFI_SUCCESS;
  }

  EFI_STATUS Tell(UINT64* Result) {
    if (Target->IsDirectory()) {
      return EFI_UNSUPPORTED;
    }
    *Result = Position;
    return EFI_SUCCESS;
  }

  EFI_STATUS Seek(UINT64 NewPosition) {
    if (Target->IsDirectory() && NewPosition != 0) {
      return EFI_UNSUPPORTED;
    }
    Position = NewPosition == EFI_FILE_END_POSITION ? Target->Size() : NewPosition;
    return EFI_SUCCESS;
  }

  EFI_STATUS Describe(const EFI_GUID* Type, UINTN* Size, void* Buffer) {
    return Type == nullptr || Size == nullptr ? EFI_INVALID_PARAMETER : GetInformation(*Target, *Type, *Size, Buffer);
  }

  EFI_STATUS Change(const EFI_GUID* Type, UINTN Size, const void* Buffer) {
    if (Type == nullptr || Buffer == nullptr) {
      return EFI_INVALID_PARAMETER;
    }
    if (*Type != EFI_FILE_INFO::Guid) {
      return EFI_UNSUPPORTED;
    }
    RETURN_IF_ERROR(Home().PermitChanges());
    return SetFileInformation(*Target, BytesAt(Buffer, Size), Writable);
  }

  EFI_STATUS FlushChanges() {
    RETURN_IF_ERROR(CheckWritable());
    return Home().Flush();
  }

  EFI_STATUS Remove() {
    RETURN_IF_ERROR(CheckWritable());
    return Target->Remove();
  }

  NodeRef Target;
  bool Writable;
  UINT64 Position = 0;  // In a directory it counts slots.
};

}  // namespace

EFI_STATUS NewHandle(NodeRef Target, bool Writable, EFI_FILE_PROTOCOL** Handle) {
  *Handle = PoolNew<File>(std::move(Target), Writable).release();
  return *Handle != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

}  // namespace Fat
