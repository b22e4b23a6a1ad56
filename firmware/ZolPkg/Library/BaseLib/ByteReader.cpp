// The bounds checks of ByteReader and ByteWriter.

#include <Library/ByteReader.h>

Bytes ByteReader::Bytes(UINTN Count) {
  if (RanOut || Count > Remaining()) {
    RanOut = true;
    Position = Data.size();
    return {};
  }
  Position += Count;
  return Data.subspan(Position - Count, Count);
}

void ByteReader::Seek(UINTN NewOffset) {
  Position = 0;
  Skip(NewOffset);
}

Bytes ByteReader::Terminated(UINTN CharacterSize) {
  const ::Bytes Text = Rest();
  UINTN Size = CharacterSize;
  // Whole words that hold no zero character are passed over first, since the emulator pays for each pass of a loop.
  // A word holds a zero lane exactly when taking one from each lane sets a top bit that the lane had clear.
  const UINT64 Ones = CharacterSize == sizeof(CHAR8) ? 0x0101'0101'0101'0101 : 0x0001'0001'0001'0001;
  const UINT64 Tops = Ones << (8 * CharacterSize - 1);
  for (UINT64 Word; Size - CharacterSize + sizeof(Word) <= Text.size(); Size += sizeof(Word)) {
    __builtin_memcpy(&Word, &Text[Size - CharacterSize], sizeof(Word));
    if (((Word - Ones) & ~Word & Tops) != 0) {
      break;
    }
  }
  while (Size <= Text.size() && (Text[Size - CharacterSize] | Text[Size - 1]) != 0) {
    Size += CharacterSize;
  }
  return Bytes(Size);
}

void ByteWriter::WriteBytes(Bytes Data) {
  RanOut = RanOut || !RangeFits(Position, Data.size(), Buffer.size());
  if (!RanOut) {
    CopyMem(Buffer.data() + Position, Data.data(), Data.size());
    Position += Data.size();
  }
}
