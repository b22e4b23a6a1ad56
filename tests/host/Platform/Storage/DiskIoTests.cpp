// Disk I/O on block devices: byte ranges at any offset, and what it answers about the medium.
#include <Library/ProtocolLib.h>
#include <Protocol/DiskIo.h>

#include "Support/StorageTest.h"

namespace {

using DiskIo = StorageTest;

// 128 blocks of 512 bytes, small enough to compare the whole disk after each write.
constexpr UINT64 DISK_SIZE = 64_KiB;

struct RANGE {
  UINT64 Offset;
  UINT64 Length;
};

// Inside one block, across one boundary, partial blocks around whole ones, whole blocks alone, and the ends of the
// medium.
std::vector<RANGE> RangesOn(UINT64 Size, UINT64 B) {
  // With blocks of 512 bytes, {3 * B + 1, 5 * B + 300} covers bytes 1537 to 4396: the last 511 of
  // block 3, blocks 4 to 7 whole, and the first 301 of block 8. An empty range is valid even right
  // at the end of the medium.
  return {{0, 0},
          {7, 100},
          {B - 12, 24},
          {B - 1, 2},
          {3 * B + 1, 5 * B + 300},
          {2 * B, 4 * B},
          {Size - 3, 3},
          {Size - 2 * B - 5, 2 * B + 5},
          {0, Size},
          {Size, 0}};
}

EFI_DISK_IO_PROTOCOL& DiskIoOn(EFI_HANDLE Handle) {
  auto* Found = ProtocolOn<EFI_DISK_IO_PROTOCOL>(Handle);
  EXPECT_NE(Found, nullptr);
  return *Found;
}

// Reads each range through the Disk I/O on Handle, whose device is the Size bytes of the image from Start on.
void ExpectReads(EFI_HANDLE Handle, const DiskImage& Image, UINT64 Start, UINT64 Size, UINT64 Block) {
  EFI_DISK_IO_PROTOCOL& Disk = DiskIoOn(Handle);
  // Taken from the device, since a request with any other ID is refused.
  const UINT32 MediaId = ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(Handle)->Media->MediaId;
  for (const auto [Offset, Length] : RangesOn(Size, Block)) {
    std::string Read(Length, '\0');
    ASSERT_SUCCESS(Disk.ReadDisk(&Disk, MediaId, Offset, Length, Read.data())) << Offset << " + " << Length;
    EXPECT_TRUE(Read == Image.Read(Start + Offset, Length)) << Offset << " + " << Length;
  }
}

TEST_F(DiskIo, ReadsAnyRangeOfADiskAPartitionOrACd) {
  RamDisk Plain{DiskImage{DISK_SIZE}};
  Plain.Image.Write(0, Pattern(DISK_SIZE));
  const DiskImage Volume = DiskImage::Fat({{"FILE", Pattern(100'000, 2)}});
  RamDisk Partitioned{DiskImage::Gpt(Volume)};
  RamDisk Cd{DiskImage::Cd(Volume), RamDisk::Kind::Cd};
  for (const RamDisk* Disk : {&Plain, &Partitioned, &Cd}) {
    Disk->Connect();
  }

  ExpectReads(Plain.Handle, Plain.Image, 0, DISK_SIZE, 512);
  // The partition starts 1 MiB into the image, so its byte 0 must be read from there.
  ExpectReads(Partitioned.FileSystem(), Partitioned.Image, 1_MiB, Volume.Size(), 512);
  // A CD has blocks of 2048 bytes, so ranges around 512 would not reach its boundaries.
  ExpectReads(Cd.Handle, Cd.Image, 0, Cd.Image.Size(), 2048);
}

TEST_F(DiskIo, WritesAnyRangeAndKeepsTheRestOfItsBlocks) {
  RamDisk Disk{DiskImage{DISK_SIZE}};
  std::string Expected = Pattern(DISK_SIZE);
  Disk.Image.Write(0, Expected);
  Disk.Connect();
  EFI_DISK_IO_PROTOCOL& Io = DiskIoOn(Disk.Handle);
  // Each range gets a pattern of its own, so that a write that went missing or landed elsewhere
  // shows up.
  UINT32 Seed = 10;
  for (const auto [Offset, Length] : RangesOn(DISK_SIZE, 512)) {
    const std::string Data = Pattern(Length, ++Seed);
    ASSERT_SUCCESS(Io.WriteDisk(&Io, 0, Offset, Length, Data.data())) << Offset << " + " << Length;
    Expected.replace(Offset, Length, Data);
    // The whole disk is compared, which also covers the bytes next to the range in partly written
    // blocks.
    EXPECT_TRUE(Disk.Image.Contents() == Expected) << Offset << " + " << Length;
  }

  const DiskImage Volume = DiskImage::Fat();
  RamDisk Partitioned{DiskImage::Gpt(Volume)};
  Partitioned.Connect();
  EFI_DISK_IO_PROTOCOL& Part = DiskIoOn(Partitioned.FileSystem());
  Expected = Partitioned.Image.Contents();
  // The last 5 bytes of the partition share their block with older data, which must be read and
  // merged at the partition's offset.
  ASSERT_SUCCESS(Part.WriteDisk(&Part, 0, Volume.Size() - 5, 5, "tail!"));
  Expected.replace(1_MiB + Volume.Size() - 5, 5, "tail!");
  EXPECT_TRUE(Partitioned.Image.Contents() == Expected);
}

TEST_F(DiskIo, AnswersForTheMediumBeforeTheRange) {
  RamDisk Disk{DiskImage{DISK_SIZE}};
  Disk.Image.Write(0, Pattern(DISK_SIZE));
  Disk.Medium.MediaId = 4;
  Disk.Connect();
  EFI_DISK_IO_PROTOCOL& Io = DiskIoOn(Disk.Handle);
  char Buffer[600];
  struct CASE {
    UINT32 MediaId;
    UINT64 Offset;
    UINTN Length;
    EFI_STATUS Status;
  };
  // Four bytes from MAX_UINT64 - 1 end at 2 once the sum wraps, so adding offset and length
  // without care would accept them. The last case has both an old media ID and a range past the
  // end, and the medium is what must be reported.
  const CASE Cases[] = {
      {4, DISK_SIZE, 0, EFI_SUCCESS},
      {4, DISK_SIZE - 1, 2, EFI_INVALID_PARAMETER},
      {4, DISK_SIZE + 1, 0, EFI_INVALID_PARAMETER},
      {4, MAX_UINT64 - 1, 4, EFI_INVALID_PARAMETER},
      {5, 0, 1, EFI_MEDIA_CHANGED},
      {3, DISK_SIZE, 600, EFI_MEDIA_CHANGED},
  };
  for (const auto [MediaId, Offset, Length, Expected] : Cases) {
    EXPECT_EQ(Io.ReadDisk(&Io, MediaId, Offset, Length, Buffer), Expected) << MediaId << " " << Offset;
    EXPECT_EQ(Io.WriteDisk(&Io, MediaId, Offset, Length, Buffer), Expected) << MediaId << " " << Offset;
  }
  EXPECT_EQ(Io.ReadDisk(&Io, 4, 0, 1, nullptr), EFI_INVALID_PARAMETER);

  // The drive has noticed a new medium of the same size.
  ++Disk.Medium.MediaId;
  Disk.Image.Write(0, Pattern(DISK_SIZE, 3));
  // The size is the same, so the ID alone tells the caller that the contents are no longer those
  // it knew.
  EXPECT_EQ(Io.ReadDisk(&Io, 4, 10, 600, Buffer), EFI_MEDIA_CHANGED);
  ASSERT_SUCCESS(Io.ReadDisk(&Io, 5, 10, 600, Buffer));
  // Data kept from the old medium would show up here.
  EXPECT_EQ(std::string(Buffer, 600), Pattern(DISK_SIZE, 3).substr(10, 600));

  Disk.Medium.MediaPresent = false;
  EXPECT_EQ(Io.ReadDisk(&Io, 5, 0, 1, Buffer), EFI_NO_MEDIA);
  EXPECT_EQ(Io.WriteDisk(&Io, 5, 0, 1, Buffer), EFI_NO_MEDIA);
}

TEST_F(DiskIo, AReadOnlyMediumTakesNoWrite) {
  RamDisk Disk{DiskImage{DISK_SIZE}, RamDisk::Kind::ReadOnlyDisk};
  const std::string Before = Pattern(DISK_SIZE);
  Disk.Image.Write(0, Before);
  Disk.Connect();
  EFI_DISK_IO_PROTOCOL& Io = DiskIoOn(Disk.Handle);
  EXPECT_EQ(Io.WriteDisk(&Io, 0, 100, 3, "abc"), EFI_WRITE_PROTECTED);
  // The write above covers part of a block and this one a whole block, so both ways of writing are
  // refused.
  EXPECT_EQ(Io.WriteDisk(&Io, 0, 1024, 512, Before.data()), EFI_WRITE_PROTECTED);
  EXPECT_TRUE(Disk.Image.Contents() == Before);
  // The refusal has to come before the device sees a write.
  EXPECT_EQ(Disk.Writes, 0U);
}

TEST_F(DiskIo, ComesAndGoesWithEachBlockDevice) {
  RamDisk Partitioned{DiskImage::Gpt(DiskImage::Fat())};
  RamDisk EmptyDrive{DiskImage{}, RamDisk::Kind::Cd};
  Partitioned.Connect();
  EmptyDrive.Connect();
  UINTN Devices = 0;
  for (const auto [Handle, Device] : HandlesWith<EFI_BLOCK_IO_PROTOCOL>()) {
    ++Devices;
    EXPECT_NE(ProtocolOn<EFI_DISK_IO_PROTOCOL>(Handle), nullptr);
  }
  // The partitioned disk, its partition and the empty drive.
  EXPECT_EQ(Devices, 3U);
  char Byte;
  EFI_DISK_IO_PROTOCOL& Io = DiskIoOn(EmptyDrive.Handle);
  // A drive without a medium still gets Disk I/O, and the answer comes from the read.
  EXPECT_EQ(Io.ReadDisk(&Io, 0, 0, 1, &Byte), EFI_NO_MEDIA);

  // Disconnecting the disk also takes away the partition on it, and connecting brings both back.
  Partitioned.Disconnect();
  EXPECT_EQ(ProtocolOn<EFI_DISK_IO_PROTOCOL>(Partitioned.Handle), nullptr);
  EXPECT_EQ(Partitioned.FileSystem(), nullptr);
  Partitioned.Connect();
  EXPECT_NE(Partitioned.FileSystem(), nullptr);
}

}  // namespace
