// Reads string blocks into an index, and writes them out again.
#include "Hii/StringPackage.h"

#include <Library/HiiStringTable.h>

#include <bit>

namespace Hii {
namespace {

// The low bits of the eight block types that hold text.
constexpr UINT8 HAS_FONT = 0x01;
constexpr UINT8 HAS_COUNT = 0x02;
constexpr UINT8 IS_UCS2 = 0x04;

// The most that the blocks can take beside their texts: a skip block for every id, and the end block.
constexpr UINTN MAX_BLOCK_OVERHEAD = MAX_UINT16 * (sizeof(UINT8) + sizeof(UINT16)) + sizeof(UINT8);

template <typename Length>
EFI_STATUS SkipExtendedBlock(ByteReader& Reader) {
  constexpr UINTN HEADER_SIZE = 2 * sizeof(UINT8) + sizeof(Length);
  Reader.Skip(sizeof(UINT8));
  const UINTN BlockSize = Reader.Read<Length>();
  if (BlockSize < HEADER_SIZE) {
    return EFI_INVALID_PARAMETER;
  }
  Reader.Skip(BlockSize - HEADER_SIZE);
  return EFI_SUCCESS;
}

// The size of the UCS-2 text at the start of Data with its terminator, or more than Data holds when it has none. Four
// characters are looked at in each pass, and a single test ends the loop, since the emulator pays for every pass and
// for every branch in it, and a package holds thousands of texts.
UINTN Ucs2Size(Bytes Data) {
  constexpr UINT64 LOW_BITS = 0x0001'0001'0001'0001;
  constexpr UINT64 HIGH_BITS = 0x8000'8000'8000'8000;
  constexpr UINTN CHARACTER_BITS = 8 * sizeof(CHAR16);
  UINTN Offset = 0;
  if (Data.size() >= sizeof(UINT64)) {
    UINT64 Zeros;
    do {
      UINT64 Word;
      __builtin_memcpy(&Word, Data.data() + Offset, sizeof(Word));
      Offset += sizeof(Word);
      // The lowest bit that is set marks the first character that is zero; the others may be wrong.
      Zeros = (Word - LOW_BITS) & ~Word & HIGH_BITS;
    } while ((Zeros | UINT64{Data.size() - Offset < sizeof(UINT64)}) == 0);
    if (Zeros != 0) {
      return Offset - sizeof(UINT64) + (std::countr_zero(Zeros) / CHARACTER_BITS + 1) * sizeof(CHAR16);
    }
  }
  for (; Data.size() - Offset >= sizeof(CHAR16); Offset += sizeof(CHAR16)) {
    if ((Data[Offset] | Data[Offset + 1]) == 0) {
      return Offset + sizeof(CHAR16);
    }
  }
  return Data.size() + sizeof(CHAR16);
}

}  // namespace

Bytes PrimaryTag(Bytes Tags) {
  return {Tags.begin(), std::ranges::find_if(Tags, [](UINT8 Char) { return Char == ';' || Char == '\0'; })};
}

EFI_STATUS StringPackage::Parse(HiiPackage Package) {
  ByteReader Reader{Package.Data};
  const auto Fixed = Reader.Read<EFI_HII_STRING_PACKAGE_HDR>();
  Tag = PrimaryTag(Reader.AsciiString());
  if (Tag.empty() || Fixed.StringInfoOffset < Reader.Offset()) {
    return EFI_INVALID_PARAMETER;
  }

  Reader.Seek(Fixed.StringInfoOffset);
  Header = Package.Data.first(Reader.Offset());
  UINTN NextId = 1;
  for (auto Type = Reader.Read<UINT8>(); Type != EFI_HII_SIBT_END; Type = Reader.Read<UINT8>()) {
    RETURN_IF_ERROR(Type == EFI_HII_SIBT_STRING_UCS2 ? ParseTextRun(Reader, NextId) : ParseBlock(Type, Reader, NextId));
  }
  return Reader.Overran() ? EFI_INVALID_PARAMETER : EFI_SUCCESS;
}

// Nearly every block is a single text, hundreds of them in a row, so such a run is read in one loop over its bytes,
// with only those checks of Store that can fail while a package is read. The reader is left on the type of the block
// that ends the run.
EFI_STATUS StringPackage::ParseTextRun(ByteReader& Reader, UINTN& NextId) {
  const Bytes Run = Reader.Rest();
  UINTN Offset = 0;  // of the next text, just after its type
  do {
    const UINTN Size = Ucs2Size(Run.subspan(Offset));
    if (Size > Run.size() - Offset) {
      return EFI_INVALID_PARAMETER;
    }
    TextSize += Size;
    if (NextId > MAX_UINT16) {
      return EFI_INVALID_PARAMETER;
    }
    if (!Fits(TextSize)) {
      return EFI_OUT_OF_RESOURCES;
    }
    if ((NextId - 1 > Entries.size() && !Entries.Resize(NextId - 1)) ||
        !Entries.Append({Run.subspan(Offset, Size), nullptr})) {
      return EFI_OUT_OF_RESOURCES;
    }
    ++NextId;
    Offset += Size + 1;
  } while (Offset <= Run.size() && Run[Offset - 1] == EFI_HII_SIBT_STRING_UCS2);
  Reader.Skip(Offset - 1);
  return EFI_SUCCESS;
}

EFI_STATUS StringPackage::ParseBlock(UINT8 Type, ByteReader& Reader, UINTN& NextId) {
  switch (Type) {
    case EFI_HII_SIBT_DUPLICATE: return Set(NextId++, Get(Reader.Read<EFI_STRING_ID>()));
    case EFI_HII_SIBT_SKIP1: NextId += Reader.Read<UINT8>(); return EFI_SUCCESS;
    case EFI_HII_SIBT_SKIP2: NextId += Reader.Read<UINT16>(); return EFI_SUCCESS;
    case EFI_HII_SIBT_EXT1: return SkipExtendedBlock<UINT8>(Reader);
    case EFI_HII_SIBT_EXT2: return SkipExtendedBlock<UINT16>(Reader);
    case EFI_HII_SIBT_EXT4: return SkipExtendedBlock<UINT32>(Reader);
    default: return ParseTexts(Type, Reader, NextId);
  }
}

EFI_STATUS StringPackage::ParseTexts(UINT8 Type, ByteReader& Reader, UINTN& NextId) {
  if (Type < EFI_HII_SIBT_STRING_SCSU || Type > EFI_HII_SIBT_STRINGS_UCS2_FONT) {
    return EFI_INVALID_PARAMETER;
  }
  Reader.Skip((Type & HAS_FONT) != 0 ? sizeof(UINT8) : 0);
  for (UINTN Count = (Type & HAS_COUNT) != 0 ? Reader.Read<UINT16>() : 1; Count > 0; --Count, ++NextId) {
    RETURN_IF_ERROR((Type & IS_UCS2) != 0 ? Store(NextId, {Reader.Ucs2String(), nullptr})
                                          : StoreWidened(NextId, Reader.AsciiString()));
  }
  return EFI_SUCCESS;
}

// Compressed text is Latin-1 until it switches to another window, which is not followed here.
EFI_STATUS StringPackage::StoreWidened(UINTN Id, Bytes Latin1) {
  PoolVector<CHAR16> Wide;
  if (!Wide.Resize(Latin1.size())) {
    return EFI_OUT_OF_RESOURCES;
  }
  std::ranges::copy(Latin1, Wide.begin());
  return Set(Id, BytesAt(Wide.data(), Wide.size() * sizeof(CHAR16)));
}

EFI_STATUS StringPackage::Set(UINTN Id, Bytes Text) {
  if (Text.empty()) {
    return EFI_INVALID_PARAMETER;
  }
  PoolPtr<void> Copy{PoolAllocateCopy(Text.size(), Text.data())};
  return Copy ? Store(Id, {BytesAt(Copy.get(), Text.size()), std::move(Copy)}) : EFI_OUT_OF_RESOURCES;
}

// Whatever is stored must fit a package again.
bool StringPackage::Fits(UINTN NewTextSize) const {
  return Header.size() + MAX_BLOCK_OVERHEAD + NewTextSize <= EFI_HII_PACKAGE_HEADER::MAX_LENGTH;
}

EFI_STATUS StringPackage::Store(UINTN Id, ENTRY Entry) {
  if (Entry.Text.empty() || Id > MAX_UINT16) {
    return EFI_INVALID_PARAMETER;
  }
  const UINTN NewTextSize = TextSize - Get(Id).size() + Entry.Text.size();
  if (!Fits(NewTextSize)) {
    return EFI_OUT_OF_RESOURCES;
  }
  // A new last text is appended rather than moved into a blank, and a failure leaves no blanks behind.
  if (const UINTN Count = Entries.size(); Id <= Count) {
    Entries[Id - 1] = std::move(Entry);
  } else if ((Id - 1 > Count && !Entries.Resize(Id - 1)) || !Entries.Append(std::move(Entry))) {
    Entries.Truncate(Count);
    return EFI_OUT_OF_RESOURCES;
  }
  TextSize = NewTextSize;
  return EFI_SUCCESS;
}

bool StringPackage::IsInLanguage(Bytes Wanted) const {
  return std::ranges::equal(Tag, Wanted, {}, CharUpcase, CharUpcase);
}

void StringPackage::Export(BlobWriter& Writer) const {
  BlobWriter HeaderWriter = Writer;
  const UINTN Start = Writer.Size();
  Writer.PutBytes(Header);
  UINT16 Gap = 0;
  for (const ENTRY& Entry : Entries) {
    if (Entry.Text.empty()) {
      ++Gap;
      continue;
    }
    StringTable::PutGap(Writer, std::exchange(Gap, 0));
    Writer.Put(EFI_HII_SIBT_STRING_UCS2);
    Writer.PutBytes(Entry.Text);
  }
  Writer.Put(EFI_HII_SIBT_END);
  HeaderWriter.Put(EFI_HII_PACKAGE_HEADER::Of(EFI_HII_PACKAGE_STRINGS, Writer.Size() - Start));
}

}  // namespace Hii
