// One channel of a PCI IDE controller in compatibility mode: its task file, and its bus master for DMA.
#pragma once

#include <Library/MemoryAllocationLib.h>
#include <Protocol/PciIo.h>
#include <Uefi/Types.h>

namespace Ide {

inline constexpr UINT8 CHANNEL_COUNT = 2;
inline constexpr UINT8 DRIVES_PER_CHANNEL = 2;

// The most that one command moves.
inline constexpr UINTN MAX_TRANSFER_SIZE = 16_MiB;

enum class DriveKind { None, Disk, Packet };
enum class Direction { FromDrive, ToDrive };

using IDENTITY = std::array<UINT16, 256>;
using PACKET = std::array<UINT8, 12>;

// Commands are polled, each wait has a deadline, and a channel that misses one is reset.
class Channel {
 public:
  Channel(EFI_PCI_IO_PROTOCOL& Pci, UINT8 Number, UINT16 BusMasterBase);
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  ~Channel();

  // Only a disk's identity is read. Where there is no drive, this takes a few port accesses and no wait.
  DriveKind Identify(UINT8 Unit, IDENTITY& Identity) const;

  // The device only reads Data when it goes to the drive.
  EFI_STATUS TransferSectors(UINT8 Unit, Direction Way, EFI_LBA Lba, UINT16 Count, MutableBytes Data);
  EFI_STATUS FlushCache(UINT8 Unit) const;

  // A SCSI command whose answer fills Reply.
  EFI_STATUS SendPacket(UINT8 Unit, const PACKET& Packet, MutableBytes Reply);

  // Why the last packet failed.
  UINT8 SenseKey() const;

 private:
  template <typename Starter>
  EFI_STATUS RunDma(Direction Way, MutableBytes Data, Starter StartCommand);
  EFI_STATUS LoadRegions(EFI_PHYSICAL_ADDRESS Address, UINTN Size);
  EFI_STATUS FinishDma(Direction Way) const;

  EFI_STATUS Select(UINT8 Unit) const;
  EFI_STATUS WaitWhile(UINT8 Bits) const;
  EFI_STATUS WaitForData() const;
  EFI_STATUS WaitForEnd() const;
  void Reset() const;

  EFI_PCI_IO_PROTOCOL& Pci;
  const UINT16 TaskFile;
  const UINT16 Control;
  const UINT16 BusMaster;
  EFI_PHYSICAL_ADDRESS RegionTable = 0;  // A page below 4 GiB, from the first transfer on.
};

}  // namespace Ide
