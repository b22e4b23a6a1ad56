// The walk over the sections of a file.
#include <Library/ByteReader.h>
#include <Library/FirmwareVolumeLib.h>

#include <algorithm>

namespace {

// The section that Sections begins with, or one without a header when its size is impossible.
FFS_SECTION FirstSection(Bytes Sections) {
  ByteReader Reader{Sections};
  const auto* Header = Reader.View<EFI_COMMON_SECTION_HEADER>();
  if (Header == nullptr) {
    return {};
  }
  const bool IsLarge = Header->Size == Size24::MAX;
  const UINT32 Size = IsLarge ? Reader.Read<UINT32>() : UINT32{Header->Size};
  const UINTN Smallest = IsLarge ? Size24::MAX + 1 : sizeof(*Header);
  if (Size < Smallest || Size > Sections.size()) {
    return {};
  }
  return {Header, Reader.Bytes(Size - Reader.Offset())};
}

}  // namespace

void SectionsOf::operator++() {
  Current = FirstSection(Rest);
  if (Current.Header != nullptr) {
    const UINTN Size = Current.Data.data() + Current.Data.size() - Rest.data();
    Rest = Rest.subspan(std::min<UINTN>(AlignUp(Size, FFS_SECTION_ALIGNMENT), Rest.size()));
  }
}

std::optional<Bytes> FfsSectionFind(const EFI_FFS_FILE_HEADER& File, EFI_SECTION_TYPE Type, UINTN Instance) {
  for (const FFS_SECTION& Section : SectionsOf(FfsFileData(File))) {
    if (Section.Header->Type == Type && Instance-- == 0) {
      return Section.Data;
    }
  }
  return std::nullopt;
}

// A long header ends with its size's top byte. Should that look like the type, the section only seems shorter.
Bytes FfsSectionDataAt(const void* Data, EFI_SECTION_TYPE Type) {
  const auto& Short = static_cast<const EFI_COMMON_SECTION_HEADER*>(Data)[-1];
  if (Short.Type == Type) {
    return BytesAt(Data, std::max<UINTN>(Short.Size, sizeof(Short)) - sizeof(Short));
  }
  const auto& Long = static_cast<const EFI_COMMON_SECTION_HEADER2*>(Data)[-1];
  const bool IsLong = Long.Type == Type && Long.Size == Size24::MAX && Long.ExtendedSize > Size24::MAX;
  return BytesAt(Data, IsLong ? Long.ExtendedSize - sizeof(Long) : 0);
}
