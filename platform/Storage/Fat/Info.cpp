// Turns directory entries and volumes into information records, and records into changes.
#include "Storage/Fat/Info.h"

#include <Guid/FileInfo.h>
#include <Library/ByteReader.h>

#include "Storage/Fat/Time.h"

namespace Fat {
namespace {

EFI_STATUS Deliver(Bytes Head, const CHAR16* Text, UINTN& Size, void* Buffer) {
  const Bytes Tail = BytesAt(Text, StrSize(Text));
  if (const UINTN Room = std::exchange(Size, Head.size() + Tail.size()); Room < Size) {
    return EFI_BUFFER_TOO_SMALL;
  }
  if (Buffer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  ByteWriter Record{MutableBytesAt(Buffer, Size)};
  Record.WriteBytes(Head);
  Record.WriteBytes(Tail);
  return EFI_SUCCESS;
}

EFI_STATUS DescribeVolume(Volume& Home, const CHAR16* Label, UINTN& Size, void* Buffer) {
  UINT32 FreeClusters = 0;
  RETURN_IF_ERROR(Home.Table.CountFree(FreeClusters));
  EFI_FILE_SYSTEM_INFO Info{};
  Info.Size = SIZE_OF_EFI_FILE_SYSTEM_INFO + StrSize(Label);
  Info.ReadOnly = Home.IsReadOnly();
  Info.VolumeSize = Home.Geometry.SizeOf(Home.Geometry.ClusterCount);
  Info.FreeSpace = Home.Geometry.SizeOf(FreeClusters);
  Info.BlockSize = Home.Geometry.ClusterSize;
  return Deliver(BytesAt(&Info, SIZE_OF_EFI_FILE_SYSTEM_INFO), Label, Size, Buffer);
}

// Whether a caller asks for another time. One that is all zeros asks for none.
bool Differs(const EFI_TIME& Wanted, STAMP Stored) {
  return Wanted.Year != 0 && !BytesEqual(BytesOf(Wanted), BytesOf(TimeOf(Stored)));
}

}  // namespace

EFI_STATUS DescribeEntry(const ENTRY& Entry, const GEOMETRY& Geometry, UINTN& Size, void* Buffer) {
  EFI_FILE_INFO Info{};
  Info.Size = SIZE_OF_EFI_FILE_INFO + StrSize(Entry.Name);
  Info.FileSize = Entry.Short.Size;
  Info.PhysicalSize = AlignUp(Entry.Short.Size, Geometry.ClusterSize);
  Info.CreateTime = TimeOf(Entry.Short.Created);
  Info.LastAccessTime = TimeOf({.Time = 0, .Date = Entry.Short.AccessDate});
  Info.ModificationTime = TimeOf(Entry.Short.Modified);
  Info.Attribute = Entry.Short.Attributes & EFI_FILE_VALID_ATTR;
  return Deliver(BytesAt(&Info, SIZE_OF_EFI_FILE_INFO), Entry.Name, Size, Buffer);
}

EFI_STATUS GetInformation(Node& File, const EFI_GUID& Type, UINTN& Size, void* Buffer) {
  if (Type == EFI_FILE_INFO::Guid) {
    return DescribeEntry(File.Entry(), File.Owner().Geometry, Size, Buffer);
  }
  if (Type != EFI_FILE_SYSTEM_INFO::Guid && Type != EFI_FILE_SYSTEM_VOLUME_LABEL::Guid) {
    return EFI_UNSUPPORTED;
  }
  SHORT_TEXT Label;
  RETURN_IF_ERROR(ReadLabel(File.Root().Contents(), Label));
  return Type == EFI_FILE_SYSTEM_INFO::Guid ? DescribeVolume(File.Owner(), Label.data(), Size, Buffer)
                                            : Deliver({}, Label.data(), Size, Buffer);
}

EFI_STATUS SetFileInformation(Node& File, Bytes Record, bool Writable) {
  ByteReader Reader{Record};
  const Bytes Head = Reader.Bytes(SIZE_OF_EFI_FILE_INFO);
  const Bytes Name = Reader.Ucs2String();
  if (Reader.Overran()) {
    return EFI_BAD_BUFFER_SIZE;
  }
  EFI_FILE_INFO Info;
  CopyMem(&Info, Head.data(), Head.size());
  if ((Info.Attribute & ~EFI_FILE_VALID_ATTR) != 0) {
    return EFI_INVALID_PARAMETER;
  }
  const ENTRY& Current = File.Entry();
  if (!BytesEqual(Name, BytesAt(Current.Name, StrSize(Current.Name)))) {
    return EFI_UNSUPPORTED;
  }

  const bool NewSize = Info.FileSize != File.Size();
  const bool NewCreation = Differs(Info.CreateTime, Current.Short.Created);
  const bool NewModification = Differs(Info.ModificationTime, Current.Short.Modified);
  if (((Info.Attribute & EFI_FILE_DIRECTORY) != 0) != File.IsDirectory() || (NewSize && File.IsDirectory()) ||
      (!Writable && (NewSize || NewCreation || NewModification))) {
    return EFI_ACCESS_DENIED;
  }

  if (NewSize) {
    RETURN_IF_ERROR(File.Resize(Info.FileSize));
  }
  SHORT_ENTRY Changed = Current.Short;
  Changed.Attributes = Info.Attribute;
  Changed.Created = NewCreation ? StampOf(Info.CreateTime) : Changed.Created;
  Changed.Modified = NewModification ? StampOf(Info.ModificationTime) : Changed.Modified;
  return File.Store(Changed);
}

}  // namespace Fat
