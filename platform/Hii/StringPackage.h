// The strings of one language, indexed by id so that reading or changing one does not depend on how many there are.
#pragma once

#include <Library/ByteReader.h>
#include <Library/HiiPackageBlob.h>
#include <Library/HiiRanges.h>
#include <Library/MemoryAllocationLib.h>

namespace Hii {

// The first of a run of ';'-separated language tags, without a terminator.
Bytes PrimaryTag(Bytes Tags);

class StringPackage {
 public:
  // Checks and indexes a package, whose bytes must outlive this object. Font information is not kept.
  EFI_STATUS Parse(HiiPackage Package);

  Bytes Language() const { return Tag; }
  bool IsInLanguage(Bytes Wanted) const;

  EFI_STRING_ID LastId() const { return static_cast<EFI_STRING_ID>(Entries.size()); }

  // UCS-2 with its terminator, at any alignment. No bytes when the id has no string.
  Bytes Get(UINTN Id) const { return Id - 1 < Entries.size() ? Entries[Id - 1].Text : Bytes{}; }
  // Keeps a copy of the text, which has the form that Get gives.
  EFI_STATUS Set(UINTN Id, Bytes Text);

  // Writes a package that holds the present strings under their ids.
  void Export(BlobWriter& Writer) const;

 private:
  struct ENTRY {
    Bytes Text;
    PoolPtr<void> Copy;  // holds the text, unless the package does
  };

  bool Fits(UINTN NewTextSize) const;
  EFI_STATUS Store(UINTN Id, ENTRY Entry);
  EFI_STATUS ParseTextRun(ByteReader& Reader, UINTN& NextId);
  EFI_STATUS ParseBlock(UINT8 Type, ByteReader& Reader, UINTN& NextId);
  EFI_STATUS ParseTexts(UINT8 Type, ByteReader& Reader, UINTN& NextId);
  EFI_STATUS StoreWidened(UINTN Id, Bytes Latin1);

  Bytes Header;  // all that precedes the first block
  Bytes Tag;
  PoolVector<ENTRY> Entries;  // from id 1 on
  UINTN TextSize = 0;
};

}  // namespace Hii
