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
