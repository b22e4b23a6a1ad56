// Partition tables: the children and paths that they give, and what damage does to them.
#include <Library/MathLib.h>
#include <Library/ProtocolLib.h>

#include "Storage/Fat/Format.h"
#include "Support/StorageTest.h"

namespace {

using Partitions = StorageTest;

// Builds disk images with partition tables, connects a RamDisk over each, and checks which handles
// carry a file system and what the last node of their paths says. PutMbrEntry writes single table
// entries, both to build the sound disk in MbrDisk and to damage copies of it; the test of damaged
// GPTs patches raw fields and can then make the checksums fit again. A damaged table must give no
// file system at all, so one bad entry also costs the sound partitions beside it.
constexpr UINT64 BLOCK = 512;

// Compares the whole node, header included, so a field that Expected leaves out must hold its
// default. A failed ASSERT returns from this helper only, and the calling test goes on.
template <typename Node>
void ExpectLastNode(EFI_HANDLE Handle, const Node& Expected) {
  const auto* Found = NodeAs<Node>(DevicePathLastNode(DevicePathOfHandle(Handle)));
  ASSERT_NE(Found, nullptr);
  EXPECT_THAT(BytesOf(*Found), testing::ElementsAreArray(BytesOf(Expected).data(), sizeof(Node)));
}

// Lba is the block that holds the table, and Index runs from 0 to 3. The type is the low byte of
// the entry's second word, and the CHS fields become zero. Index 1 in block 0 lands at byte 446 +
// 16 = 462.
void PutMbrEntry(const DiskImage& Image, UINT64 Lba, UINT64 Index, UINT8 Type, UINT32 Start, UINT32 Blocks) {
  Image.Patch(Lba * BLOCK + 446 + 16 * Index, std::array<UINT32, 4>{0, Type, Start, Blocks});
  Image.Patch(Lba * BLOCK + 510, UINT16{0xAA55});
}

// A volume of 4096 blocks in the second primary partition, and one in each of two logical partitions. The disk was
// formatted whole before it was partitioned.
DiskImage MbrDisk() {
  DiskImage Image{8_MiB};
  // The copy stops short of TableSectors, so block 0 starts like a FAT boot sector but lacks that
  // field and those after it.
  Image.Write(0, DiskImage::Fat().Read(0, offsetof(Fat::BOOT_SECTOR, TableSectors)));
  Image.Patch(440, UINT32{0x1234'5678});
  PutMbrEntry(Image, 0, 1, 0x01, 63, 4096);
  // The extended partition covers blocks 5000 to 14,999. A logical partition counts from its own
  // record, so they start at 5000 + 10 = 5010 and 9500 + 20 = 9520. The link to the next record
  // counts from the extended partition: 5000 + 4500 = 9500.
  PutMbrEntry(Image, 0, 2, 0x0F, 5000, 10'000);
  PutMbrEntry(Image, 5000, 0, 0x01, 10, 4096);
  PutMbrEntry(Image, 5000, 1, 0x05, 4500, 4200);
  PutMbrEntry(Image, 9500, 0, 0xEF, 20, 4096);
  // Each volume names its own start block in a file, so a test can tell which one it reads.
  for (const UINT64 Start : {63, 5010, 9520}) {
    Image.Write(Start * BLOCK, DiskImage::Fat({{"START", std::to_string(Start)}}).Contents());
  }
  return Image;
}

TEST_F(Partitions, AnMbrGivesPrimaryAndLogicalPartitions) {
  const RamDisk Disk{MbrDisk()};
  Disk.Connect();
  // Connecting again must not add a second set of children.
  Disk.Connect();
  const std::vector<EFI_HANDLE> Volumes = Disk.FileSystems();
  // A primary partition's number is its table index plus one, and logical partitions count from 5
  // even though primary entries are empty.
  const std::pair<UINT32, UINT64> Expected[] = {{2, 63}, {5, 5010}, {6, 9520}};
  ASSERT_EQ(Volumes.size(), std::size(Expected));
  for (UINTN Index = 0; Index < Volumes.size(); ++Index) {
    const auto [Number, Start] = Expected[Index];
    EXPECT_EQ(ReadFile(Volumes[Index], u"START"), std::to_string(Start));
    ExpectLastNode(Volumes[Index], HARDDRIVE_DEVICE_PATH{.PartitionNumber = Number,
                                                         .PartitionStart = Start,
                                                         .PartitionSize = 4096,
                                                         .Signature = {0x1234'5678},
                                                         .MBRType = MBR_TYPE_PCAT,
                                                         .SignatureType = SIGNATURE_TYPE_MBR});
  }

  auto* Blocks = ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(Volumes[0]);
  std::array<UINT8, 2 * BLOCK> Buffer{};
  EXPECT_TRUE(Blocks->Media->LogicalPartition);
  // Blocks 4094 and 4095 are the partition's last two. The write below would also touch block
  // 4096, which the disk has but the partition does not, so the partition's own bound must refuse
  // it.
  EXPECT_SUCCESS(Blocks->ReadBlocks(Blocks, 0, 4094, Buffer.size(), Buffer.data()));
  EXPECT_EQ(Blocks->WriteBlocks(Blocks, 0, 4095, Buffer.size(), Buffer.data()), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Blocks->ReadBlocks(Blocks, 0, 0, BLOCK + 1, Buffer.data()), EFI_BAD_BUFFER_SIZE);
  EXPECT_EQ(Blocks->ReadBlocks(Blocks, 1, 0, BLOCK, Buffer.data()), EFI_MEDIA_CHANGED);
}

TEST_F(Partitions, ADamagedMbrGivesNone) {
  struct DAMAGE {
    const char* What;
    UINT64 Lba;
    UINT64 Index;
    UINT8 Type;
    UINT32 Start;
    UINT32 Blocks;
  };
  // Each case breaks one rule by a chosen margin. 16,000 + MAX_UINT32 wraps to 15,999 in 32 bits,
  // which would look like a place on the disk. Blocks 1 to 63 share just block 63 with the first
  // volume. 9520 + 6000 = 15,520 is on the disk but beyond the extended partition's end at 15,000.
  // The looping link leads back to 9500. The last two cases end on blocks 5000 and 9500, which
  // hold the chain's records.
  const DAMAGE Cases[] = {{"past the disk's end", 0, 3, 0x01, 16'000, MAX_UINT32},
                          {"overlapping", 0, 0, 0x01, 1, 63},
                          {"past the extended partition's end", 9500, 0, 0x01, 20, 6000},
                          {"a chain that loops", 9500, 1, 0x05, 4500, 1},
                          {"a chain that leaves the disk", 9500, 1, 0x05, MAX_UINT32, 1},
                          {"a primary partition over a record of the chain", 0, 3, 0x01, 4200, 801},
                          {"a logical partition over the next record", 5000, 0, 0x01, 10, 4491}};
  const DiskImage Sound = MbrDisk();
  for (const DAMAGE& Case : Cases) {
    const RamDisk Disk{Sound.Copy()};
    PutMbrEntry(Disk.Image, Case.Lba, Case.Index, Case.Type, Case.Start, Case.Blocks);
    Disk.Connect();
    EXPECT_EQ(Disk.FileSystem(), nullptr) << Case.What;
  }
}

TEST_F(Partitions, AVolumeThatListsItselfInItsBootSectorIsNotPartitioned) {
  const RamDisk Disk{DiskImage::Fat()};
  // The entry starts at block 0, so it covers the very sector that holds the table. The file
  // system must then sit on the disk's own handle.
  PutMbrEntry(Disk.Image, 0, 0, 0x01, 0, 4096);
  Disk.Connect();
  EXPECT_EQ(Disk.FileSystem(), Disk.Handle);
}

TEST_F(Partitions, AGptPartitionConnectsOneNodeAtATimeAndTakesWrites) {
  const RamDisk Disk{DiskImage::Gpt(DiskImage::Fat())};
  HARDDRIVE_DEVICE_PATH Node{.PartitionNumber = 1,
                             .PartitionStart = 2048,
                             .PartitionSize = 4096,
                             .MBRType = MBR_TYPE_GPT,
                             .SignatureType = SIGNATURE_TYPE_GUID};
  // The GUID is read from the image with sgdisk, because the node is compared byte for byte.
  Node.Signature = GuidFromText(Disk.Image.Run("sgdisk -i 1 $IMG | sed -n 's/.*unique GUID: //p'")->c_str());
  const DevicePathPtr Path = DevicePathAppendNodes(DevicePathOfHandle(Disk.Handle), Node);
  // The first step connects the disk with the partition's node as the rest of the path, which
  // makes the child. The second finds that child and connects it, which brings up its file system.
  for (int Step = 0; Step < 2; ++Step) {
    const PATH_MATCH Match = LocateAlongPath<EFI_DEVICE_PATH_PROTOCOL>(Path.get());
    ASSERT_SUCCESS(gBS->ConnectController(Match.Handle, nullptr, Match.Rest, false));
  }
  ExpectLastNode(Disk.FileSystem(), Node);
  ASSERT_SUCCESS(WriteFile(Disk.FileSystem(), u"new", "data"));
  EXPECT_EQ(Disk.Image.ReadFile("new", 1_MiB), "data");
  EXPECT_EQ(Disk.UnflushedWrites, 0U);
}

TEST_F(Partitions, ADamagedGptGivesNone) {
  const DiskImage Sound = DiskImage::Gpt(DiskImage::Fat({{"FILE", "data"}}));
  // Makes both checksums fit the patched fields, so that a case is refused for its values and not
  // for a stale checksum. The entries come first because their checksum lies inside the header,
  // and the header's own is computed with its field at zero.
  const auto Reseal = [](const DiskImage& Image) {
    const auto CrcOf = [&](UINT64 Offset, UINT64 Size) {
      return Crc32(BytesAt(Image.Read(Offset, Size).data(), Size));
    };
    const std::string Sizes = Image.Read(BLOCK + 80, 8);
    const UINT64 Size = UINT64{UnalignedRead32(&Sizes[0])} * UnalignedRead32(&Sizes[4]);
    // The cap keeps the read bounded when the entry count is wild.
    Image.Patch(BLOCK + 88, CrcOf(2 * BLOCK, std::min(Size, 1_MiB)));
    Image.Patch(BLOCK + 16, UINT32{0});
    Image.Patch(BLOCK + 16, CrcOf(BLOCK, 92));
  };
  struct DAMAGE {
    const char* What;
    std::vector<std::pair<UINT64, UINT32>> Patches;
    bool Resealed;
  };
  // Offsets from BLOCK are in the header, and those from 2 * BLOCK are in the first entry.
  // Patching byte 44 sets the upper half of the last block's number, which moves the end by 2^32
  // blocks. Two entries of 512 KiB fill 2048 blocks from block 2, so they reach block 2049 and run
  // over the partition at 2048.
  const DAMAGE Cases[] = {
      {"the header's checksum", {{BLOCK + 56, 1}}, false},
      {"the entries' checksum", {{2 * BLOCK + 56, 1}}, false},
      {"a wild header size", {{BLOCK + 12, MAX_UINT32}}, false},
      {"a wild entry count", {{BLOCK + 80, MAX_UINT32}}, true},
      {"entries of no size", {{BLOCK + 84, 0}}, true},
      {"a partition over the table", {{2 * BLOCK + 32, 1}}, true},
      {"a partition past the end", {{2 * BLOCK + 44, 1}}, true},
      {"entries that run into the partition", {{BLOCK + 80, 2}, {BLOCK + 84, 512_KiB}}, true},
      {"usable blocks that take in the entries", {{BLOCK + 40, 2}}, true},
      {"entries in the backup's place", {{BLOCK + 72, static_cast<UINT32>(Sound.Size() / BLOCK - 33)}}, true}};
  for (const DAMAGE& Case : Cases) {
    SCOPED_TRACE(Case.What);
    const RamDisk Disk{Sound.Copy()};
    for (const auto& [Offset, Value] : Case.Patches) {
      Disk.Image.Patch(Offset, Value);
    }
    if (Case.Resealed) {
      Reseal(Disk.Image);
    }
    Disk.Connect();
    EXPECT_EQ(Disk.FileSystem(), nullptr);
    // Refusing a table must not lead to a repair on the disk.
    EXPECT_EQ(Disk.Writes, 0U);
  }
}

TEST_F(Partitions, ACdGivesItsBootImageAndFollowsAChangeOfDisc) {
  const std::string Data = Pattern(100'000);
  const DiskImage Volume = DiskImage::Fat({{"FILE", Data}});
  RamDisk Drive{DiskImage::Cd(Volume), RamDisk::Kind::Cd};
  // Finds the boot image by the bytes of its first sector and turns the offset into a CD block of
  // 2048 bytes. Its 4096 sectors of 512 bytes make the 1024 blocks expected below.
  const UINT64 Start = Drive.Image.Contents().find(Volume.Read(0, BLOCK)) / 2048;
  Drive.Connect();
  ExpectLastNode(Drive.FileSystem(), CDROM_DEVICE_PATH{.PartitionStart = Start, .PartitionSize = 1024});
  EXPECT_TRUE(ReadFile(Drive.FileSystem(), u"FILE") == Data);
  EXPECT_EQ(WriteFile(Drive.FileSystem(), u"NEW", "x"), EFI_WRITE_PROTECTED);

  // Connecting an empty drive must take away the volume of the disc that was in it.
  Drive.Medium.MediaPresent = false;
  Drive.Connect();
  EXPECT_EQ(Drive.FileSystem(), nullptr);

  // This image has more sectors than the catalogue can count.
  Drive.Image.Write(0, DiskImage::Cd(DiskImage::Fat({{"FILE", "second"}}, 32)).Contents());
  Drive.Medium.MediaPresent = true;
  // The last block is an index in CD blocks, hence the minus one. The new MediaId marks the disc
  // as a different one.
  Drive.Medium.LastBlock = Drive.Image.Size() / 2048 - 1;
  ++Drive.Medium.MediaId;
  Drive.Connect();
  EXPECT_EQ(ReadFile(Drive.FileSystem(), u"FILE"), "second");
}

}  // namespace
