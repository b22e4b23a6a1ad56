// Reads, adds and removes directory entries.
#include "Storage/Fat/Directory.h"

#include <Library/ByteReader.h>

namespace Fat {
namespace {

constexpr CHAR16 NAME_PADDING = 0xFFFF;

bool IsLongEntry(const SHORT_ENTRY& Slot) {
  return (Slot.Attributes & ATTRIBUTE_MASK) == ATTRIBUTES_OF_LONG_NAME;
}

bool IsLabel(const SHORT_ENTRY& Slot) {
  return (Slot.Attributes & ATTRIBUTE_LABEL) != 0;
}

// EFI_NOT_FOUND for the end mark and behind the last cluster.
EFI_STATUS ReadSlot(const Chain& Directory, UINT32 Index, SHORT_ENTRY& Slot) {
  if (Index >= Directory.Capacity() / SLOT_SIZE) {
    return EFI_NOT_FOUND;
  }
  RETURN_IF_ERROR(Directory.Read(Index * SLOT_SIZE, MutableBytesOf(Slot)));
  return Slot.Name[0] == SLOT_END ? EFI_NOT_FOUND : EFI_SUCCESS;
}

// Puts a long name together. Pieces that are out of order, or belong to another short name, are leftovers.
class LongNameReader {
 public:
  explicit LongNameReader(ENTRY& Entry) : Entry{Entry} {}

  void Take(const LONG_ENTRY& Piece, UINT32 Slot) {
    const UINT8 Ordinal = Piece.Ordinal & ~LONG_ENTRY::LAST_PIECE;
    const bool Starts = Ordinal != Piece.Ordinal;
    if (Ordinal == 0 || Ordinal > MAX_NAME_PIECES ||
        (!Starts && (Ordinal != LastOrdinal - 1 || Piece.Checksum != Checksum))) {
      Forget();
      return;
    }
    if (Starts) {
      Entry.FirstSlot = Slot;
      Entry.Name[Ordinal * LONG_ENTRY::CHARACTERS] = 0;
      Checksum = Piece.Checksum;
    }
    LastOrdinal = Ordinal;
    ByteWriter Text{MutableBytesOf(Entry.Name).subspan((Ordinal - 1) * LONG_ENTRY::CHARACTERS * sizeof(CHAR16))};
    Text.WriteBytes(Piece.Head);
    Text.WriteBytes(Piece.Middle);
    Text.WriteBytes(Piece.Tail);
  }

  void Forget() { LastOrdinal = 0; }
  bool IsNameOf(const SHORT_ENTRY& Short) const { return LastOrdinal == 1 && Checksum == ChecksumOf(Short.Name); }

 private:
  ENTRY& Entry;
  UINT8 LastOrdinal = 0;
  UINT8 Checksum = 0;
};

LONG_ENTRY PieceOf(NameView Name, UINT8 Ordinal, UINT8 Checksum) {
  CHAR16 Text[LONG_ENTRY::CHARACTERS];
  UINTN Index = (Ordinal - 1) * LONG_ENTRY::CHARACTERS;
  for (CHAR16& Character : Text) {
    Character = Index < Name.size() ? Name[Index] : (Index == Name.size() ? 0 : NAME_PADDING);
    ++Index;
  }

  LONG_ENTRY Piece{};
  Piece.Ordinal = Index >= Name.size() ? Ordinal | LONG_ENTRY::LAST_PIECE : Ordinal;
  Piece.Attributes = ATTRIBUTES_OF_LONG_NAME;
  Piece.Checksum = Checksum;
  ByteReader Reader{BytesOf(Text)};
  for (const MutableBytes Field : {MutableBytes{Piece.Head}, MutableBytes{Piece.Middle}, MutableBytes{Piece.Tail}}) {
    CopyMem(Field.data(), Reader.Bytes(Field.size()).data(), Field.size());
  }
  return Piece;
}

// Like NextEntry, but stops at the volume's label too.
EFI_STATUS NextEntryOrLabel(const Chain& Directory, UINT32& Slot, ENTRY& Entry) {
  LongNameReader LongName{Entry};
  for (;; ++Slot) {
    RETURN_IF_ERROR(ReadSlot(Directory, Slot, Entry.Short));
    if (Entry.Short.Name[0] == SLOT_DELETED) {
      LongName.Forget();
    } else if (IsLongEntry(Entry.Short)) {
      LongName.Take(std::bit_cast<LONG_ENTRY>(Entry.Short), Slot);
    } else {
      break;
    }
  }
  Entry.ShortSlot = Slot++;
  if (!LongName.IsNameOf(Entry.Short)) {
    Entry.FirstSlot = Entry.ShortSlot;
    std::ranges::copy(TextOf(Entry.Short.Name, Entry.Short.CaseFlags), Entry.Name);
  }
  return EFI_SUCCESS;
}

// A name that its short form spells, but for case, needs no number: it was looked for, and is not there.
EFI_STATUS ChooseShortName(const Chain& Directory, NameView Name, SHORT_NAME& Short) {
  Short = ShortNameFor(Name, 0);
  if (SameName(Name, TextOf(Short).data())) {
    return EFI_SUCCESS;
  }
  EFI_STATUS Status = EFI_SUCCESS;
  for (UINT32 Number = 1; Status == EFI_SUCCESS; ++Number) {
    Short = ShortNameFor(Name, Number);
    ENTRY Other;
    Status = FindEntry(Directory, TextOf(Short).data(), Other);
  }
  return Status == EFI_NOT_FOUND ? EFI_SUCCESS : Status;
}

struct GAP {
  UINT32 FirstSlot = 0;
  bool AtEnd = false;
};

// The first Count deleted slots in a row, or else the free ones behind the last entry.
EFI_STATUS FindGap(const Chain& Directory, UINT32 Count, GAP& Gap) {
  for (UINT32 Index = 0; Index < Gap.FirstSlot + Count && !Gap.AtEnd; ++Index) {
    SHORT_ENTRY Slot;
    const EFI_STATUS Status = ReadSlot(Directory, Index, Slot);
    if (Status == EFI_NOT_FOUND) {
      Gap.AtEnd = true;
    } else if (EFI_ERROR(Status)) {
      return Status;
    } else if (Slot.Name[0] != SLOT_DELETED) {
      Gap.FirstSlot = Index + 1;
    }
  }
  return Gap.FirstSlot + Count <= MAX_DIRECTORY_SLOTS ? EFI_SUCCESS : EFI_VOLUME_FULL;
}

}  // namespace

EFI_STATUS NextEntry(const Chain& Directory, UINT32& Slot, ENTRY& Entry) {
  do {
    RETURN_IF_ERROR(NextEntryOrLabel(Directory, Slot, Entry));
  } while (IsLabel(Entry.Short));
  return EFI_SUCCESS;
}

// A path's names lose their trailing blanks and dots before they are looked for, so the entries' names do too.
EFI_STATUS FindEntry(const Chain& Directory, NameView Name, ENTRY& Entry) {
  UINT32 Slot = 0;
  do {
    RETURN_IF_ERROR(NextEntry(Directory, Slot, Entry));
  } while (Entry.IsDots() ||
           (!SameName(Name, Trimmed(Entry.Name)) && !SameName(Name, Trimmed(TextOf(Entry.Short.Name).data()))));
  return EFI_SUCCESS;
}

EFI_STATUS ReadLabel(const Chain& Root, SHORT_TEXT& Label) {
  ENTRY Entry;
  UINT32 Slot = 0;
  EFI_STATUS Status;
  do {
    Status = NextEntryOrLabel(Root, Slot, Entry);
  } while (Status == EFI_SUCCESS && !IsLabel(Entry.Short));
  Label = Status == EFI_SUCCESS ? LabelTextOf(Entry.Short.Name) : SHORT_TEXT{};
  return Status == EFI_NOT_FOUND ? EFI_SUCCESS : Status;
}

EFI_STATUS AddEntry(Chain& Directory, NameView Name, ENTRY& Entry) {
  RETURN_IF_ERROR(ChooseShortName(Directory, Name, Entry.Short.Name));
  const bool NeedsLongName = Name != TextOf(Entry.Short.Name).data();
  const UINT8 Pieces = NeedsLongName ? (Name.size() - 1) / LONG_ENTRY::CHARACTERS + 1 : 0;

  GAP Gap;
  RETURN_IF_ERROR(FindGap(Directory, Pieces + 1, Gap));
  Entry.FirstSlot = Gap.FirstSlot;
  Entry.ShortSlot = Gap.FirstSlot + Pieces;
  *std::ranges::copy(Name, Entry.Name).out = 0;
  const UINT64 End = (Entry.ShortSlot + 1) * SLOT_SIZE;
  RETURN_IF_ERROR(Directory.GrowTo(End, Chain::Filling::Zeros));

  std::array<UINT8, (MAX_NAME_PIECES + 2) * SLOT_SIZE> Buffer;
  ByteWriter Slots{Buffer};
  for (UINT8 Ordinal = Pieces; Ordinal > 0; --Ordinal) {
    Slots.Write(PieceOf(Name, Ordinal, ChecksumOf(Entry.Short.Name)));
  }
  Slots.Write(Entry.Short);
  // What lies behind the old end mark need not be zero.
  if (Gap.AtEnd && End < Directory.Capacity()) {
    Slots.Write(SHORT_ENTRY{});
  }
  return Directory.Write(Entry.FirstSlot * SLOT_SIZE, Slots.Written());
}

EFI_STATUS StoreEntry(const Chain& Directory, const ENTRY& Entry, Chain::Timing When) {
  return Directory.Write(Entry.ShortSlot * SLOT_SIZE, BytesOf(Entry.Short), When);
}

EFI_STATUS RemoveEntry(const Chain& Directory, const ENTRY& Entry) {
  for (UINT32 Slot = Entry.FirstSlot; Slot <= Entry.ShortSlot; ++Slot) {
    RETURN_IF_ERROR(Directory.Write(Slot * SLOT_SIZE, BytesOf(SLOT_DELETED)));
  }
  return EFI_SUCCESS;
}

EFI_STATUS FormatDirectory(Chain& Directory, SHORT_ENTRY& Own, UINT32 ParentCluster) {
  RETURN_IF_ERROR(Directory.GrowTo(2 * SLOT_SIZE, Chain::Filling::Zeros));
  SetFirstCluster(Own, Directory.FirstCluster());
  SHORT_ENTRY Dots[] = {Own, Own};
  Dots[0].Name = DOT_NAME;
  Dots[1].Name = DOT_DOT_NAME;
  SetFirstCluster(Dots[1], ParentCluster);
  return Directory.Write(0, BytesOf(Dots));
}

}  // namespace Fat
