// Reads and writes disks with ATA commands, and reads CDs with SCSI commands in packets.
#include "Storage/Ide/Drives.h"

#include <Library/MathLib.h>

namespace Ide {
namespace {

// A request enters through Read or Write and passes to Drive::Transfer, which cuts it into pieces
// and hands each to the TransferPiece of its class. Disk turns a piece into a sector command on
// the channel, CdDrive into a packet. Both describe themselves in Medium, which Transfer uses to
// step from block to block and CdDrive updates when its disc changes.
constexpr UINT32 SECTOR_SIZE = 512;
using Storage::CD_BLOCK_SIZE;

// Words of a disk's identity
constexpr UINTN CAPABILITIES_WORD = 49;
constexpr UINTN COMMAND_SETS_WORD = 83;
constexpr UINTN SECTOR_COUNT_WORD = 100;
constexpr UINT16 CAPABILITY_DMA = 0x0100;
constexpr UINT16 COMMAND_SET_LBA48 = 0x0400;

// The alignment gives the bus master an even address, since packets sent outside Transfer do not
// pass through its copy.
struct SENSE_DATA {
  alignas(UINT16) UINT8 Fields[18];
};

struct CAPACITY_DATA {
  alignas(UINT16) BigEndian<UINT32> LastBlock;
  BigEndian<UINT32> BlockSize;
};

// The fields add up to 12 bytes, which std::bit_cast needs to match the size of PACKET.
struct READ_12_COMMAND {
  UINT8 Operation = 0xA8;
  UINT8 Flags = 0;
  BigEndian<UINT32> Lba;
  BigEndian<UINT32> Blocks;
  UINT16 Reserved = 0;
};

constexpr PACKET REQUEST_SENSE{0x03, 0, 0, 0, sizeof(SENSE_DATA)};
constexpr PACKET READ_CAPACITY{0x25};

constexpr UINT8 SENSE_NOT_READY = 0x2;
constexpr UINT8 SENSE_UNIT_ATTENTION = 0x6;

// The count fills the four words from 100 on, lowest first.
UINT64 SectorCountOf(const IDENTITY& Identity) {
  return UnalignedRead64(&Identity[SECTOR_COUNT_WORD]);
}

}  // namespace

// Stops at the first piece that fails, so earlier pieces may already have been moved. Data must be
// a whole number of blocks, or the division below would lose the rest: 4096 bytes advance Lba by 8
// on a disk and by 2 on a CD.
EFI_STATUS Drive::Transfer(Direction Way, EFI_LBA Lba, MutableBytes Data) {
  while (!Data.empty()) {
    const MutableBytes Piece = Data.first(std::min(Data.size(), MAX_TRANSFER_SIZE));
    const bool IsEven = AddressOf(Piece.data()) % 2 == 0;
    RETURN_IF_ERROR(IsEven ? TransferPiece(Way, Lba, Piece) : TransferThroughCopy(Way, Lba, Piece));
    Lba += Piece.size() / Medium.BlockSize;
    Data = Data.subspan(Piece.size());
  }
  return EFI_SUCCESS;
}

// The bus master cannot start at an odd address.
EFI_STATUS Drive::TransferThroughCopy(Direction Way, EFI_LBA Lba, MutableBytes Piece) {
  const bool Writes = Way == Direction::ToDrive;
  const PoolPtr<void> Copy{Writes ? PoolAllocateCopy(Piece.size(), Piece.data()) : PoolAllocate(Piece.size())};
  if (!Copy) {
    return EFI_OUT_OF_RESOURCES;
  }
  RETURN_IF_ERROR(TransferPiece(Way, Lba, MutableBytesAt(Copy.get(), Piece.size())));
  if (!Writes) {
    // Reached only after a successful read, so a failed piece leaves the caller's bytes as they
    // were.
    CopyMem(Piece.data(), Copy.get(), Piece.size());
  }
  return EFI_SUCCESS;
}

// Must hold before a Disk is made: with a count of zero, the constructor's LastBlock would wrap
// around to the largest number.
bool Disk::IsUsable(const IDENTITY& Identity) {
  return (Identity[CAPABILITIES_WORD] & CAPABILITY_DMA) != 0 &&
         (Identity[COMMAND_SETS_WORD] & COMMAND_SET_LBA48) != 0 && SectorCountOf(Identity) != 0;
}

Disk::Disk(Channel& Cable, UINT8 Unit, const IDENTITY& Identity) : Drive{Cable, Unit, {}} {
  Medium.MediaPresent = true;
  Medium.WriteCaching = true;
  Medium.BlockSize = SECTOR_SIZE;
  Medium.LastBlock = SectorCountOf(Identity) - 1;
}

EFI_STATUS Disk::Read(EFI_LBA Lba, MutableBytes Buffer) {
  return Transfer(Direction::FromDrive, Lba, Buffer);
}

EFI_STATUS Disk::Write(EFI_LBA Lba, Bytes Data) {
  // Transfer takes one buffer type for both directions. The cast drops const only to fit it, and
  // TransferThroughCopy writes back only on reads.
  return Transfer(Direction::ToDrive, Lba, {const_cast<UINT8*>(Data.data()), Data.size()});
}

EFI_STATUS Disk::Flush() {
  return Cable.FlushCache(Unit);
}

EFI_STATUS Disk::TransferPiece(Direction Way, EFI_LBA Lba, MutableBytes Piece) {
  return Cable.TransferSectors(Unit, Way, Lba, Piece.size() / SECTOR_SIZE, Piece);
}

CdDrive::CdDrive(Channel& Cable, UINT8 Unit) : Drive{Cable, Unit, {}} {
  Medium.RemovableMedia = true;
  Medium.ReadOnly = true;
  Medium.BlockSize = CD_BLOCK_SIZE;
  LookForMedium();
}

EFI_STATUS CdDrive::Read(EFI_LBA Lba, MutableBytes Buffer) {
  const EFI_STATUS Status = Transfer(Direction::FromDrive, Lba, Buffer);
  const UINT8 Reason = Status == EFI_DEVICE_ERROR ? Cable.SenseKey() : 0;
  if (Reason != SENSE_NOT_READY && Reason != SENSE_UNIT_ATTENTION) {
    return Status;
  }
  // LookForMedium sets MediaPresent but never clears it, so it is cleared first. Even when a disc
  // is found the read fails, with EFI_MEDIA_CHANGED, because the request was meant for the
  // previous one. MediaId then rises twice, as from 4 to 6.
  Medium.MediaPresent = false;
  ++Medium.MediaId;
  LookForMedium();
  return Medium.MediaPresent ? EFI_MEDIA_CHANGED : EFI_NO_MEDIA;
}

// With a new disc, a drive first claims to be empty once, and then asks for attention until its sense data is fetched.
void CdDrive::LookForMedium() {
  // Three attempts are just enough for a new disc: not ready, then attention and the fetch of
  // sense data, then the capacity. An empty drive that stays not ready is given up after the
  // second.
  constexpr int MAX_ATTEMPTS = 3;
  for (int Attempt = 1; Attempt <= MAX_ATTEMPTS; ++Attempt) {
    CAPACITY_DATA Capacity{};
    if (!EFI_ERROR(Cable.SendPacket(Unit, READ_CAPACITY, MutableBytesOf(Capacity)))) {
      Medium.MediaPresent = true;
      // The drive reports the address of its last block, not a count, so nothing is subtracted
      // here.
      Medium.LastBlock = Capacity.LastBlock;
      ++Medium.MediaId;
      return;
    }
    if (Cable.SenseKey() == SENSE_UNIT_ATTENTION) {
      SENSE_DATA Sense;
      Cable.SendPacket(Unit, REQUEST_SENSE, MutableBytesOf(Sense));
    } else if (Attempt > 1) {
      return;
    }
  }
}

// Way can be ignored, as Read is what calls Transfer here and it passes FromDrive. Lba fits in 32
// bits for any block up to LastBlock, which came from a 32-bit field.
EFI_STATUS CdDrive::TransferPiece(Direction /*Way*/, EFI_LBA Lba, MutableBytes Piece) {
  const READ_12_COMMAND Command{.Lba = static_cast<UINT32>(Lba),
                                .Blocks = static_cast<UINT32>(Piece.size() / CD_BLOCK_SIZE)};
  return Cable.SendPacket(Unit, std::bit_cast<PACKET>(Command), Piece);
}

}  // namespace Ide
