// The FAT file system, against volumes that mkfs.fat made and that fsck.fat and mtools judge afterwards.
#include <Library/PoolBuffer.h>

#include "Support/StorageTest.h"

using namespace std::string_literals;
using testing::ElementsAre;

namespace {

FilePtr Open(EFI_HANDLE Volume, const CHAR16* Path, UINT64 Mode = EFI_FILE_MODE_READ) {
  FilePtr File;
  EXPECT_SUCCESS(FileOpenOnVolume(Volume, Path, Mode, File));
  return File;
}

// For tests that want only the status: whatever was opened is let go again on return.
EFI_STATUS TryOpen(EFI_HANDLE Volume, const CHAR16* Path, UINT64 Mode = EFI_FILE_MODE_READ) {
  FilePtr File;
  return FileOpenOnVolume(Volume, Path, Mode, File);
}

// Opens relative to the root, with the directory attribute deciding what gets created. The raw
// pointer lets the status of the close be returned, as closing may still write.
EFI_STATUS MakeDirectory(EFI_HANDLE Volume, const CHAR16* Path) {
  const FilePtr Root = Open(Volume, u"\\");
  EFI_FILE_PROTOCOL* Directory = nullptr;
  RETURN_IF_ERROR(Root->Open(Root.get(), &Directory, Path, MODE_CREATE, EFI_FILE_DIRECTORY));
  return FileClose(Directory);
}

// Reads the whole record and changes only the size, so the times and attributes are handed back as
// they were.
EFI_STATUS Resize(const FilePtr& File, UINT64 Size) {
  const PoolPtr<EFI_FILE_INFO> Info{FileInfoGet(File.get())};
  Info->FileSize = Size;
  return FileInfoSet(File.get(), Info.get());
}

// The protocol's Delete closes the file whatever its result, so ownership is released first.
// Otherwise the file would be closed a second time.
EFI_STATUS Delete(EFI_HANDLE Volume, const CHAR16* Path) {
  EFI_FILE_PROTOCOL* File = Open(Volume, Path, MODE_WRITE).release();
  return File->Delete(File);
}

std::vector<std::u16string> List(const FilePtr& Directory) {
  std::vector<std::u16string> Names;
  // A directory remembers how far it was read, so start again to get the complete list.
  EXPECT_SUCCESS(Directory->SetPosition(Directory.get(), 0));
  for (;;) {
    PoolBuffer Entry;
    EXPECT_SUCCESS(Entry.Fill([&](UINTN* Size, void* Buffer) { return FileDataRead(Directory.get(), Size, Buffer); }));
    // An empty read marks the end of the directory.
    if (!Entry) {
      return Names;
    }
    Names.emplace_back(Entry.As<EFI_FILE_INFO>()->FileName);
  }
}

// Record names both the layout and the GUID that requests it, so the two cannot disagree.
template <typename Record>
PoolPtr<Record> InfoOf(const FilePtr& File) {
  PoolBuffer Info;
  EXPECT_SUCCESS(
      Info.Fill([&](UINTN* Size, void* Data) { return File->GetInfo(File.get(), &Record::Guid, Size, Data); }));
  return Info.Take<Record>();
}

// The parameter is the width of the table entries in bits. Each test below runs once for each of
// the three kinds of volume.
class EachFat : public StorageTest, public testing::WithParamInterface<int> {};
INSTANTIATE_TEST_SUITE_P(Bits, EachFat, testing::Values(12, 16, 32), testing::PrintToStringParamName());

TEST_P(EachFat, ReadsNamesContentsAndTheLabel) {
  // An odd size, so that the file ends inside a block.
  const std::string Large = Pattern(700'001);
  const RamDisk Disk{
      DiskImage::Fat({{"EFI/A very long name, with Ünïcode.data", Large}, {"EFI/lower.txt", "x"}, {"EMPTY", ""}},
                     GetParam(), "MY DISK")};
  Disk.Connect();
  EFI_HANDLE Volume = Disk.FileSystem();
  // The volume fills the disk without a partition table, so the file system sits on the disk's own
  // handle.
  ASSERT_EQ(Volume, Disk.Handle);

  // Case is ignored beyond ASCII too: the two names differ even in the case of their accented
  // letters.
  EXPECT_TRUE(ReadFile(Volume, u"\\efi\\a VERY long name, with üNÏcode.DATA") == Large);
  // The short name that was made for the same file leads to it as well.
  EXPECT_TRUE(ReadFile(Volume, u"EFI\\AVERYL~1.DAT") == Large);
  EXPECT_EQ(ReadFile(Volume, u"empty"), "");
  // The root has no dot entries, unlike the directory below, and the label must not show up as a
  // file.
  EXPECT_THAT(List(Open(Volume, u"")), ElementsAre(u"EFI", u"EMPTY"));
  const FilePtr Directory = Open(Volume, u"EFI");
  EXPECT_THAT(List(Directory), ElementsAre(u".", u"..", u"A very long name, with Ünïcode.data", u"lower.txt"));
  EXPECT_EQ(InfoOf<EFI_FILE_SYSTEM_VOLUME_LABEL>(Directory)->VolumeLabel, u"MY DISK"s);
  // Reading leaves the disk untouched, down to the access dates.
  EXPECT_EQ(Disk.Writes, 0U);
}

TEST_P(EachFat, WritesWhatTheToolsReadBack) {
  const RamDisk Disk{DiskImage::Fat({{"old.bin", Pattern(3000)}, {"kept.bin", Pattern(5000, 2)}}, GetParam())};
  Disk.Connect();
  EFI_HANDLE Volume = Disk.FileSystem();
  // Taken before the changes, to notice memory that files or directories leave behind.
  const UINTN Blocks = LivePoolBlocks();

  ASSERT_SUCCESS(MakeDirectory(Volume, u"New directory"));
  ASSERT_SUCCESS(MakeDirectory(Volume, u"New directory\\SUB"));
  // These names share the start that short names are made from, so each needs a different number
  // at its end. At 25 characters a name takes two long-name entries and a short one, 96 bytes in
  // all. The 26 files fill about 2.5 KB and make the directory grow.
  for (char Letter = 'a'; Letter <= 'z'; ++Letter) {
    ASSERT_SUCCESS(WriteFile(Volume, u"New directory\\Names that collide "s + CHAR16(Letter) + u".text", {Letter}));
  }
  ASSERT_SUCCESS(Delete(Volume, u"old.bin"));
  ASSERT_SUCCESS(Delete(Volume, u"New directory\\Names that collide c.text"));
  // The longest name FAT allows, spread over 20 entries of 13 characters.
  const std::string Longest(255, 'n');
  ASSERT_SUCCESS(WriteFile(Volume, {Longest.begin(), Longest.end()}, "longest"));
  // Exactly 13 characters fill one long-name entry, which leaves no room for a terminator.
  ASSERT_SUCCESS(WriteFile(Volume, u"Thirteen.char", "13"));
  // Neither a leading dot nor a plus sign is allowed in a short name, so this one needs a long
  // name.
  ASSERT_SUCCESS(WriteFile(Volume, u".hidden+", "dot"));

  // Two files grow in turns, so that both are in pieces.
  std::string First;
  std::string Second;
  {
    const FilePtr One = Open(Volume, u"New directory\\SUB\\One", MODE_CREATE);
    const FilePtr Two = Open(Volume, u"TWO.BIN", MODE_CREATE);
    // The first two sizes end exactly at byte 512, and the third passes the next boundary by one.
    for (const UINTN Size : {1, 511, 513, 4096, 70'000, 3, 300'000}) {
      ASSERT_SUCCESS(WriteAt(One, EFI_FILE_END_POSITION, Pattern(Size, Size)));
      ASSERT_SUCCESS(WriteAt(Two, EFI_FILE_END_POSITION, Pattern(Size + 7)));
      First += Pattern(Size, Size);
      Second += Pattern(Size + 7);
    }
    // Overwrites bytes 1000 to 9999 without moving the end, across several pieces of the file.
    ASSERT_SUCCESS(WriteAt(One, 1000, Pattern(9000)));
    First.replace(1000, 9000, Pattern(9000));
    ASSERT_SUCCESS(Resize(Two, 6000));
    // Bytes 6000 to 89,999 were never written since the cut. They have to read as zeros and not as
    // what the clusters held before.
    ASSERT_SUCCESS(WriteAt(Two, 90'000, "behind a gap"));
    ASSERT_SUCCESS(Resize(Two, 100'000));
    Second = Second.substr(0, 6000) + std::string(84'000, 0) + "behind a gap";
    // The text ends at 90,012, and the remaining 9,988 bytes gained by the resize are zeros as
    // well.
    Second.resize(100'000);
    // Both files are still open here, so a second opening must already see the new size and
    // contents.
    EXPECT_TRUE(ReadFile(Volume, u"two.bin") == Second);
  }

  // With the files closed, nothing may be left for a later flush.
  EXPECT_EQ(Disk.UnflushedWrites, 0U);
  EXPECT_LE(LivePoolBlocks(), Blocks + 2) << "only the two cache windows may stay";
  // From here on the outside tools judge the image, so an error the driver makes both in writing
  // and in reading cannot hide.
  EXPECT_EQ(Disk.Image.Faults(), "");
  EXPECT_TRUE(Disk.Image.ReadFile("New directory/SUB/One") == First);
  EXPECT_TRUE(Disk.Image.ReadFile("TWO.BIN") == Second);
  EXPECT_TRUE(Disk.Image.ReadFile("kept.bin") == Pattern(5000, 2));
  EXPECT_EQ(Disk.Image.ReadFile("New directory/Names that collide z.text"), "z");
  EXPECT_EQ(Disk.Image.ReadFile("New directory/Names that collide c.text"), std::nullopt);
  EXPECT_EQ(Disk.Image.ReadFile(Longest), "longest");
  EXPECT_EQ(Disk.Image.ReadFile(".hidden+"), "dot");
  EXPECT_THAT(*Disk.Image.Run("mdir -i $IMG"), testing::HasSubstr("2024-02-28  13:45  Thirteen.char\n"));
}

// As a save of the variables does: the file is emptied and filled again, mostly with what it held.
TEST_P(EachFat, RefillingAFileSendsTheDiskOnlyWhatChanged) {
  const RamDisk Disk{DiskImage::Fat({{"SAVED", Pattern(3000)}, {"kept.bin", Pattern(5000, 2)}}, GetParam())};
  Disk.Connect();
  EFI_HANDLE Volume = Disk.FileSystem();
  std::string LastByteOfABlock = Pattern(3000);
  // The last byte of the first block, which a comparison that stops short would miss.
  LastByteOfABlock[511] ^= 1;
  // Each round refills what the previous one left: the same contents twice, one changed byte, all
  // bytes changed, then a longer and a shorter file.
  for (const std::string& Contents :
       {Pattern(3000), Pattern(3000), LastByteOfABlock, Pattern(3000, 5), Pattern(9000, 6), Pattern(100)}) {
    SCOPED_TRACE(Contents.size());
    const UINTN Before = Disk.Writes;
    // Has to be asked before the refill, which replaces the contents it compares with.
    const bool Same = Disk.Image.ReadFile("SAVED") == Contents;
    {
      const FilePtr File = Open(Volume, u"SAVED", MODE_WRITE);
      ASSERT_SUCCESS(Resize(File, 0));
      ASSERT_SUCCESS(WriteAt(File, 0, Contents));
    }
    // The emptied entry waits in the cache while the file's first cluster shares its window, as on FAT32 here. Then
    // at most the entry's new time remains to be written.
    if (Same) {
      EXPECT_LE(Disk.Writes - Before, GetParam() == 32 ? 1U : 2U);
    }
    EXPECT_EQ(Disk.UnflushedWrites, 0U);
    EXPECT_EQ(Disk.Image.Faults(), "");
    EXPECT_TRUE(Disk.Image.ReadFile("SAVED") == Contents);
    EXPECT_TRUE(Disk.Image.ReadFile("kept.bin") == Pattern(5000, 2));
  }
}

TEST_P(EachFat, APowerCutAtAnyBlockOfARefillHarmsNoOtherFile) {
  const DiskImage Original = DiskImage::Fat({{"SAVED", Pattern(9000)}, {"kept.bin", Pattern(5000, 2)}}, GetParam());
  for (const UINTN Size : {100, 9000, 20'000}) {
    // Starts as an error so that the loop is entered. Each round lets one more block through
    // before the power fails, until the refill succeeds completely.
    EFI_STATUS Status = EFI_DEVICE_ERROR;
    for (UINTN Blocks = 0; EFI_ERROR(Status); ++Blocks) {
      SCOPED_TRACE(testing::Message() << Size << " bytes, " << Blocks << " blocks");
      // Each cut hits a fresh copy, not the damage of the round before.
      RamDisk Disk{Original.Copy()};
      Disk.BlocksUntilPowerCut = Blocks;
      Disk.Connect();
      {
        const FilePtr File = Open(Disk.FileSystem(), u"SAVED", MODE_WRITE);
        Status = Resize(File, 0);
        // The first error is kept, and the steps after it are skipped.
        Status = EFI_ERROR(Status) ? Status : WriteAt(File, 0, Pattern(Size, 3));
        Status = EFI_ERROR(Status) ? Status : File->Flush(File.get());
      }
      // Disconnecting drops what the driver remembers, so the steps after the power returns see
      // only what reached the disk.
      Disk.Disconnect();
      Disk.BlocksUntilPowerCut = MAX_UINTN;
      Disk.Connect();
      // Whatever state SAVED was left in, it must still open and take new contents.
      EXPECT_SUCCESS(WriteFile(Disk.FileSystem(), u"SAVED", "again"));
      EXPECT_TRUE(Disk.Image.ReadFile("kept.bin") == Pattern(5000, 2));
      // Ends the loop if the refill never succeeds.
      ASSERT_LT(Blocks, 100U);
    }
  }
}

TEST_P(EachFat, AFullVolumeRefusesWholeChangesAndStaysSound) {
  const RamDisk Disk{DiskImage::Fat({}, GetParam())};
  Disk.Connect();
  EFI_HANDLE Volume = Disk.FileSystem();
  const UINT64 Free = InfoOf<EFI_FILE_SYSTEM_INFO>(Open(Volume, u""))->FreeSpace;

  // One byte more than fits. The refused write must not keep any clusters, or the next one, which
  // needs them all, would fail.
  EXPECT_EQ(WriteFile(Volume, u"ALL", std::string(Free + 1, 'x')), EFI_VOLUME_FULL);
  EXPECT_SUCCESS(WriteFile(Volume, u"ALL", std::string(Free, 'x')));
  EXPECT_EQ(WriteFile(Volume, u"MORE", "x"), EFI_VOLUME_FULL);
  // A directory needs a cluster of its own, even when it is empty.
  EXPECT_EQ(MakeDirectory(Volume, u"DIR"), EFI_VOLUME_FULL);

  // One cluster is enough for a new directory, but then the root has no room for its entry.
  ASSERT_SUCCESS(Resize(Open(Volume, u"ALL", MODE_WRITE), Free - 512));
  const std::u16string LongName(200, u'n');
  EFI_STATUS Status = EFI_SUCCESS;
  // On FAT12 and FAT16 the root has a fixed size, and empty files with long names fill it without
  // using clusters. The FAT32 root can grow, so there the loop is skipped.
  for (CHAR16 Letter = u'一'; Status == EFI_SUCCESS && GetParam() != 32; ++Letter) {
    Status = WriteFile(Volume, LongName + Letter, "");
  }
  // A name of 200 characters takes 17 entries, or 544 bytes. On FAT32 that is more than one
  // cluster of 512, so the root would have to grow while the directory takes the only free
  // cluster.
  EXPECT_EQ(MakeDirectory(Volume, LongName.c_str()), EFI_VOLUME_FULL);
  // The cluster taken for the new directory has to be given back when its entry finds no room.
  EXPECT_EQ(InfoOf<EFI_FILE_SYSTEM_INFO>(Open(Volume, u""))->FreeSpace, 512U);
  EXPECT_EQ(Disk.Image.Faults(), "");
  EXPECT_TRUE(Disk.Image.ReadFile("ALL") == std::string(Free - 512, 'x'));
}

using FatVolume = StorageTest;

TEST_F(FatVolume, ALargeFileArrivesInOneReadStraightInTheCallersBuffer) {
  std::string Data = Pattern(16_MiB);
  RamDisk Disk{DiskImage::Fat({{"BIG", Data}}, 32)};
  Disk.Connect();
  // Leaves out the reads that mounting needed.
  Disk.Reads.clear();

  std::string Buffer(Data.size(), 0);
  UINTN Size = Buffer.size();
  ASSERT_SUCCESS(FileDataRead(Open(Disk.FileSystem(), u"BIG").get(), &Size, Buffer.data()));
  EXPECT_TRUE(Buffer == Data);
  // All reads count here: finding the file, following its table and fetching the data.
  EXPECT_LE(Disk.Reads.size(), 7U);
  // The same address and the full size show that the data went neither through a cache nor in
  // pieces.
  EXPECT_EQ(static_cast<void*>(Disk.Reads.back().data()), Buffer.data());
  EXPECT_EQ(Disk.Reads.back().size(), Data.size());
}

TEST_F(FatVolume, PathsResolveFromAnyDirectoryWhichOutlivesItsRoot) {
  const RamDisk Disk{DiskImage::Fat({{"a/b/file", "1"}, {"c/other", "2"}})};
  Disk.Connect();
  const FilePtr From = Open(Disk.FileSystem(), u"a\\b");

  // Paths start from a\b unless they begin with a backslash. Doubled and trailing separators are
  // ignored, as are a dot and a space at the end of a name. There is nothing above the root, a
  // file cannot be passed through like a directory, and three dots have no special meaning.
  const std::pair<const CHAR16*, const CHAR16*> Cases[] = {
      {u"\\c", u"c"},         {u"\\c\\.", u"c"},        {u"\\a\\b\\..", u"a"}, {u"\\c\\..", u""},
      {u"..\\..\\c\\", u"c"}, {u".\\file", u"file"},    {u"\\\\a\\\\b", u"b"}, {u"file. ", u"file"},
      {u"\\..", nullptr},     {u"file\\file", nullptr}, {u"c", nullptr},       {u"...", nullptr}};
  for (const auto& [Path, Name] : Cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string{Path}));
    FilePtr File;
    ASSERT_EQ(FileOpen(From.get(), Path, EFI_FILE_MODE_READ, File), Name != nullptr ? EFI_SUCCESS : EFI_NOT_FOUND);
    if (Name != nullptr) {
      EXPECT_EQ(InfoOf<EFI_FILE_INFO>(File)->FileName, std::u16string{Name});
    }
  }
}

// Only damage or a foreign tool leaves such short names. Whatever a listing shows for one opens that file, and
// nothing else does.
TEST_F(FatVolume, AnOddShortNameOpensAsItIsListed) {
  const DiskImage Sound = DiskImage::Fat({{"NVVARS", "plain"}, {"ODD", "odd"}});
  // A directory entry begins with the 11 bytes of the short name, padded with spaces, so this
  // finds where to put the odd ones.
  const UINT64 Entry = Sound.Contents().find("ODD        ");
  // Eight bytes of name are followed by three of extension. A first byte of 5 stands for 0xE5,
  // which would otherwise mark the entry as deleted. Characters that cannot be part of a name are
  // listed as U+FFFD, and that form has to open the file too.
  const std::pair<std::string, std::u16string> Cases[] = {{"NVVARS   \0\xCD"s, u"NVVARS. \uFFFD\u00CD"},
                                                          {"NVVARS\x01 \\  "s, u"NVVARS\uFFFD.\uFFFD"},
                                                          {"\x05NVVARS TXT"s, u"\u00E5NVVARS.TXT"},
                                                          {"AB.        "s, u"AB."}};
  for (const auto& [Bytes, Listed] : Cases) {
    SCOPED_TRACE(testing::PrintToString(Listed));
    const RamDisk Disk{Sound.Copy()};
    Disk.Image.Write(Entry, Bytes);
    Disk.Connect();
    EXPECT_THAT(List(Open(Disk.FileSystem(), u"")), ElementsAre(u"NVVARS", Listed));
    EXPECT_EQ(ReadFile(Disk.FileSystem(), Listed), "odd");
    // The odd names begin like this one and must not be taken for it.
    EXPECT_EQ(ReadFile(Disk.FileSystem(), u"NVVARS"), "plain");
  }
}

TEST_F(FatVolume, RefusesWhatTheModeTheFileOrTheMediumForbids) {
  const RamDisk Disk{DiskImage::Fat({{"dir/file", "1"}, {"locked", "2"}})};
  // Sets the read-only attribute with mtools, before the driver sees the volume.
  ASSERT_TRUE(Disk.Image.Run("mattrib -i $IMG +r ::locked"));
  Disk.Connect();
  EFI_HANDLE Volume = Disk.FileSystem();

  EXPECT_EQ(TryOpen(Volume, u"locked", MODE_WRITE), EFI_ACCESS_DENIED);
  // Writing without reading is not a valid mode, whatever the path names.
  EXPECT_EQ(TryOpen(Volume, u"dir", EFI_FILE_MODE_WRITE), EFI_INVALID_PARAMETER);
  EXPECT_EQ(TryOpen(Volume, u"a*b", MODE_CREATE), EFI_INVALID_PARAMETER);
  // Creating a file does not create the directories on the way to it.
  EXPECT_EQ(TryOpen(Volume, u"missing\\file", MODE_CREATE), EFI_NOT_FOUND);
  EXPECT_EQ(WriteFile(Volume, u"dir", "x"), EFI_UNSUPPORTED);
  EXPECT_EQ(Delete(Volume, u"dir"), EFI_WARN_DELETE_FAILURE);
  // One byte at offset MAX_UINT32 would make a file of 4 GiB, one more than the 32-bit size field
  // of FAT can hold.
  EXPECT_EQ(WriteAt(Open(Volume, u"dir\\file", MODE_WRITE), MAX_UINT32, "x"), EFI_VOLUME_FULL);
  const FilePtr Reading = Open(Volume, u"dir\\file");
  EXPECT_EQ(WriteAt(Reading, 0, "x"), EFI_ACCESS_DENIED);
  EXPECT_EQ(Resize(Reading, 0), EFI_ACCESS_DENIED);
  // Reading still holds the file open, so it cannot be deleted. The protocol reports this as a
  // warning, having closed the other handle.
  EXPECT_EQ(Delete(Volume, u"dir\\file"), EFI_WARN_DELETE_FAILURE);
  // None of the refusals may come after part of the change has been written.
  EXPECT_EQ(Disk.Writes, 0U);

  const RamDisk Protected{DiskImage::Fat(), RamDisk::Kind::ReadOnlyDisk};
  Protected.Connect();
  EXPECT_EQ(TryOpen(Protected.FileSystem(), u"new", MODE_CREATE), EFI_WRITE_PROTECTED);
}

TEST_F(FatVolume, AFileThatOutlivesItsDriverFailsAndCanBeClosed) {
  const RamDisk Disk{DiskImage::Fat({{"dir/file", "1"}})};
  // One round of connecting before the count, so that memory kept from the first use is not taken
  // for a leak.
  Disk.Connect();
  Disk.Disconnect();
  const UINTN Blocks = LivePoolBlocks();
  Disk.Connect();
  FilePtr File = Open(Disk.FileSystem(), u"dir\\file", MODE_WRITE);
  Disk.Disconnect();
  EXPECT_EQ(Disk.FileSystem(), nullptr);
  // The file outlives its volume, so its calls have to fail cleanly without reaching for the disk.
  EXPECT_EQ(WriteAt(File, 0, "x"), EFI_NO_MEDIA);
  // Closing the last file has to free what was kept alive for it, which the count confirms.
  File.reset();
  EXPECT_EQ(LivePoolBlocks(), Blocks);
}

TEST_F(FatVolume, AWildBootSectorGivesNoFileSystem) {
  struct DAMAGE {
    int Bits;
    UINT64 Offset;
    std::string Bytes;
  };
  // Numbers are stored with the low byte first: "\0\3" at offset 11 makes blocks of 768 bytes,
  // which is no power of two. Offset 44 names the root's first cluster, where 1 is too low, as
  // clusters start at 2. The s suffix keeps the zero bytes, at which a plain literal would end.
  const DAMAGE Cases[] = {{12, 11, "\0\0"s},       {12, 11, "\0\3"s}, {12, 13, "\0"s},       {12, 14, "\xFF\xFF"},
                          {12, 16, "\0"s},         {16, 17, "\0\0"s}, {16, 19, "\xFF\xFF"},  {16, 22, "\1\0"s},
                          {32, 36, "\0\0\0\xFF"s}, {32, 40, "\x82"},  {32, 44, "\1\0\0\0"s}, {32, 44, "\0\0\0\x0F"s}};
  for (const DAMAGE& Case : Cases) {
    const RamDisk Disk{DiskImage::Fat({}, Case.Bits)};
    // The boot sector is examined on connecting, so the damage has to be there before.
    Disk.Image.Write(Case.Offset, Case.Bytes);
    Disk.Connect();
    EXPECT_EQ(Disk.FileSystem(), nullptr) << "offset " << Case.Offset;
  }
}

TEST_F(FatVolume, ADamagedVolumeIsReportedAndNeverWrittenTo) {
  // DIR has cluster 2, FILE has 3 to 6, and GOOD has 7.
  const DiskImage Sound = DiskImage::Fat({{"DIR/FILE", Pattern(2048)}, {"GOOD", "good"}}, 16);
  // The table follows the one boot block and has two bytes for each cluster, so the entry of
  // cluster 6 is at 524.
  const auto TableEntry = [](UINT64 Cluster) { return 512 + 2 * Cluster; };
  const UINT64 FileEntry = Sound.Contents().find("FILE       ");
  struct DAMAGE {
    const char* What;
    UINT64 Offset;
    UINT16 Value;
    EFI_STATUS OnOpen = EFI_VOLUME_CORRUPTED;
  };
  // In a directory entry the first cluster is at 26 and the size at 28. Writing 0x7FFF at 30
  // changes the upper half and turns 2048 into 0x7FFF0800, far more than four clusters hold. The
  // last case links FILE's chain on into GOOD's cluster. That chain still ends properly, so FILE
  // opens, and only a look at the whole volume reveals the sharing.
  const DAMAGE Cases[] = {{"a loop to the start", TableEntry(6), 3},
                          {"a loop to the middle", TableEntry(5), 5},
                          {"a chain that leaves the volume", TableEntry(4), 0xF000},
                          {"a free cluster in the chain", TableEntry(4), 0},
                          {"a bad cluster in the chain", TableEntry(6), 0xFFF7},
                          {"a looping directory", TableEntry(2), 2},
                          {"a wild first cluster", FileEntry + 26, 1},
                          {"a wild size", FileEntry + 30, 0x7FFF},
                          {"a cluster of another file", TableEntry(6), 7, EFI_SUCCESS}};
  for (const DAMAGE& Case : Cases) {
    SCOPED_TRACE(Case.What);
    const RamDisk Disk{Sound.Copy()};
    Disk.Image.Patch(Case.Offset, Case.Value);
    Disk.Connect();
    // NEW has nothing to do with the damaged file, yet it is refused: free clusters cannot be told
    // reliably on such a volume.
    EXPECT_EQ(WriteFile(Disk.FileSystem(), u"NEW", "x"), EFI_VOLUME_CORRUPTED);
    EXPECT_EQ(TryOpen(Disk.FileSystem(), u"DIR\\FILE"), Case.OnOpen);
    // Sound files stay readable, so their contents can still be rescued.
    EXPECT_EQ(ReadFile(Disk.FileSystem(), u"GOOD"), "good");
    EXPECT_EQ(Disk.Writes, 0U);
  }
}

}  // namespace
