// The ATA and ATAPI command protocols, and bus-master DMA.
#include "Storage/Ide/Channel.h"

#include <Library/IoLib.h>
#include <Library/ServiceTables.h>

namespace Ide {
namespace {

// Runs commands on the two drives of a channel by polling, with their interrupts off. Both drives
// share one set of registers, so each command begins with Select. Transfers then pass through
// RunDma, which maps the memory, describes it in the region table, lets the caller's lambda give
// the command, and has FinishDma run the bus master to the end. The waits return only when the
// status bits clear or the deadline has passed.
constexpr UINT16 TASK_FILE_PORTS[CHANNEL_COUNT] = {0x1F0, 0x170};
constexpr UINT16 CONTROL_PORTS[CHANNEL_COUNT] = {0x3F6, 0x376};

// Task-file registers. Some are one thing when read and another when written.
constexpr UINT16 DATA = 0;
constexpr UINT16 ERROR = 1;
constexpr UINT16 FEATURES = 1;
constexpr UINT16 COUNT = 2;
constexpr UINT16 LBA_LOW = 3;
constexpr UINT16 LBA_MIDDLE = 4;
constexpr UINT16 LBA_HIGH = 5;
constexpr UINT16 DEVICE = 6;
constexpr UINT16 STATUS = 7;
constexpr UINT16 COMMAND = 7;

constexpr UINT8 DEVICE_LBA_MODE = 0xE0;
constexpr UINT8 DEVICE_SECOND = 0x10;
constexpr UINT8 FEATURE_DMA = 0x01;
constexpr UINT8 CONTROL_NO_INTERRUPT = 0x02;
constexpr UINT8 CONTROL_RESET = 0x04;

constexpr UINT8 STATUS_ERROR = 0x01;
constexpr UINT8 STATUS_DATA_REQUEST = 0x08;
constexpr UINT8 STATUS_FAULT = 0x20;
constexpr UINT8 STATUS_BUSY = 0x80;
constexpr UINT8 STATUS_FLOATING_BUS = 0xFF;

constexpr UINT8 READ_DMA_EXT = 0x25;
constexpr UINT8 WRITE_DMA_EXT = 0x35;
constexpr UINT8 SEND_PACKET = 0xA0;
constexpr UINT8 FLUSH_CACHE_EXT = 0xEA;
constexpr UINT8 IDENTIFY_DEVICE = 0xEC;

// What a packet device leaves in the LBA registers when it refuses to identify as a disk.
constexpr UINT8 PACKET_SIGNATURE_MIDDLE = 0x14;
constexpr UINT8 PACKET_SIGNATURE_HIGH = 0xEB;

// Bus-master registers
constexpr UINT16 BUS_MASTER_STRIDE = 8;
constexpr UINT16 DMA_COMMAND = 0;
constexpr UINT16 DMA_STATUS = 2;
constexpr UINT16 DMA_TABLE = 4;

constexpr UINT8 DMA_START = 0x01;
constexpr UINT8 DMA_TO_MEMORY = 0x08;
constexpr UINT8 DMA_ERROR = 0x02;  // Writing it back clears it.

// A piece of a transfer's memory. It starts at an even address, and crosses no 64 KiB boundary.
struct REGION {
  static constexpr UINTN MAX_SIZE = 64_KiB;
  // Marks the final region, where the bus master stops reading the table.
  static constexpr UINT16 LAST = 0x8000;

  UINT32 Address;
  UINT16 Size;  // 0 stands for MAX_SIZE.
  UINT16 Flags;
};
// 16 MiB that start off a 64 KiB boundary touch 257 regions. At 8 bytes each they take 2056 bytes,
// so one page is enough.
static_assert((MAX_TRANSFER_SIZE / REGION::MAX_SIZE + 1) * sizeof(REGION) <= EFI_PAGE_SIZE);

// In microseconds
constexpr UINTN POLL_INTERVAL = 10;
constexpr UINTN DEADLINE = 30'000'000;
constexpr UINTN RESET_PULSE = 5;
constexpr UINTN RESET_RECOVERY = 2000;

}  // namespace

Channel::Channel(EFI_PCI_IO_PROTOCOL& Pci, UINT8 Number, UINT16 BusMasterBase)
    : Pci{Pci},
      TaskFile{TASK_FILE_PORTS[Number]},
      Control{CONTROL_PORTS[Number]},
      BusMaster{static_cast<UINT16>(BusMasterBase + Number * BUS_MASTER_STRIDE)} {
  PortWrite8(Control, CONTROL_NO_INTERRUPT);
}

Channel::~Channel() {
  if (RegionTable != 0) {
    gBS->FreePages(RegionTable, 1);
  }
}

DriveKind Channel::Identify(UINT8 Unit, IDENTITY& Identity) const {
  // With no drive on the channel the status reads as all ones, busy bit included. Without this
  // test Select would wait for the whole deadline.
  if (PortRead8(TaskFile + STATUS) == STATUS_FLOATING_BUS || EFI_ERROR(Select(Unit))) {
    return DriveKind::None;
  }
  // Cleared so that a value left by an earlier command cannot pass for the packet signature.
  PortWrite8(TaskFile + LBA_MIDDLE, 0);
  PortWrite8(TaskFile + COMMAND, IDENTIFY_DEVICE);
  // A packet device refuses this command and offers no data, so it arrives here as a failure and
  // is told apart by its signature.
  if (EFI_ERROR(WaitForData())) {
    const bool IsPacket = PortRead8(TaskFile + LBA_MIDDLE) == PACKET_SIGNATURE_MIDDLE &&
                          PortRead8(TaskFile + LBA_HIGH) == PACKET_SIGNATURE_HIGH;
    return IsPacket ? DriveKind::Packet : DriveKind::None;
  }
  // All 256 words have to be taken, or the data request stays up and the next Select waits on it.
  for (UINT16& Word : Identity) {
    Word = PortRead16(TaskFile + DATA);
  }
  return DriveKind::Disk;
}

// Has the bus master ready for Data while StartCommand gives the drive its command.
template <typename Starter>
EFI_STATUS Channel::RunDma(Direction Way, MutableBytes Data, Starter StartCommand) {
  // PCI names the operation from the bus master's side: what goes to the drive is read from
  // memory.
  const auto Operation = Way == Direction::ToDrive ? EfiPciIoOperationBusMasterRead : EfiPciIoOperationBusMasterWrite;
  UINTN Size = Data.size();
  EFI_PHYSICAL_ADDRESS Address = 0;
  void* Mapping = nullptr;
  RETURN_IF_ERROR(Pci.Map(&Pci, Operation, Data.data(), &Size, &Address, &Mapping));
  // Runs on every way out from here. Data that came from the drive may reach the caller's buffer
  // only with this call.
  const ScopeExit Unmap{[&] { Pci.Unmap(&Pci, Mapping); }};
  // Map may cover less than it was asked to. One command needs all its bytes, so this is refused
  // before the drive hears of it.
  if (Size != Data.size()) {
    return EFI_OUT_OF_RESOURCES;
  }
  RETURN_IF_ERROR(LoadRegions(Address, Size));
  RETURN_IF_ERROR(StartCommand());
  return FinishDma(Way);
}

EFI_STATUS Channel::TransferSectors(UINT8 Unit, Direction Way, EFI_LBA Lba, UINT16 Count, MutableBytes Data) {
  RETURN_IF_ERROR(Select(Unit));
  return RunDma(Way, Data, [&] {
    // Each register keeps its last two bytes: first come the upper halves of the count and of the address.
    for (const UINT32 Half : {1, 0}) {
      PortWrite8(TaskFile + COUNT, Count >> (8 * Half));
      for (const UINT16 Register : {LBA_LOW, LBA_MIDDLE, LBA_HIGH}) {
        // For the address 0x0123456789AB the first round writes 0x45, 0x23, 0x01 and the second
        // 0xAB, 0x89, 0x67.
        PortWrite8(TaskFile + Register, Lba >> (24 * Half + 8 * (Register - LBA_LOW)));
      }
    }
    PortWrite8(TaskFile + COMMAND, Way == Direction::ToDrive ? WRITE_DMA_EXT : READ_DMA_EXT);
    return EFI_SUCCESS;
  });
}

EFI_STATUS Channel::FlushCache(UINT8 Unit) const {
  RETURN_IF_ERROR(Select(Unit));
  PortWrite8(TaskFile + COMMAND, FLUSH_CACHE_EXT);
  return WaitForEnd();
}

EFI_STATUS Channel::SendPacket(UINT8 Unit, const PACKET& Packet, MutableBytes Reply) {
  RETURN_IF_ERROR(Select(Unit));
  return RunDma(Direction::FromDrive, Reply, [&] {
    PortWrite8(TaskFile + FEATURES, FEATURE_DMA);
    PortWrite8(TaskFile + COMMAND, SEND_PACKET);
    // The drive raises its data request when it is ready for the packet. Only these 12 bytes go
    // through the data port; the reply comes by DMA.
    RETURN_IF_ERROR(WaitForData());
    for (const UINT16 Word : std::bit_cast<std::array<UINT16, sizeof(PACKET) / 2>>(Packet)) {
      PortWrite16(TaskFile + DATA, Word);
    }
    return EFI_SUCCESS;
  });
}

UINT8 Channel::SenseKey() const {
  // The sense key is the upper half of the error register. Another command may overwrite it, so it
  // has to be read first.
  return PortRead8(TaskFile + ERROR) >> 4;
}

EFI_STATUS Channel::LoadRegions(EFI_PHYSICAL_ADDRESS Address, UINTN Size) {
  if (RegionTable == 0) {
    // Goes in as the highest address allowed and comes back as the page's own. The table register
    // holds only 32 bits.
    EFI_PHYSICAL_ADDRESS Page = MAX_UINT32;
    RETURN_IF_ERROR(gBS->AllocatePages(AllocateMaxAddress, EfiBootServicesData, 1, &Page));
    RegionTable = Page;
  }
  for (auto* Region = PointerTo<REGION>(RegionTable); Size > 0; ++Region) {
    // Cuts at each 64 KiB boundary: 0x3000 bytes at 0x1F000 become 0x1000 there and 0x2000 at
    // 0x20000. A full 64 KiB turns into 0 in the 16-bit size.
    const UINTN Length = std::min(Size, REGION::MAX_SIZE - Address % REGION::MAX_SIZE);
    Size -= Length;
    *Region = {static_cast<UINT32>(Address), static_cast<UINT16>(Length), Size == 0 ? REGION::LAST : UINT16{0}};
    Address += Length;
  }
  PortWrite32(BusMaster + DMA_TABLE, RegionTable);
  return EFI_SUCCESS;
}

EFI_STATUS Channel::FinishDma(Direction Way) const {
  PortWrite8(BusMaster + DMA_COMMAND, Way == Direction::FromDrive ? DMA_START | DMA_TO_MEMORY : DMA_START);
  const EFI_STATUS Status = WaitForEnd();
  // Stopped even after a failure, because RunDma unmaps the memory next.
  PortWrite8(BusMaster + DMA_COMMAND, 0);
  // A bus error outweighs the drive's own status, which may still report success.
  if (const UINT8 DmaStatus = PortRead8(BusMaster + DMA_STATUS); (DmaStatus & DMA_ERROR) != 0) {
    PortWrite8(BusMaster + DMA_STATUS, DmaStatus);
    return EFI_DEVICE_ERROR;
  }
  return Status;
}

EFI_STATUS Channel::Select(UINT8 Unit) const {
  PortWrite8(TaskFile + DEVICE, Unit == 0 ? DEVICE_LBA_MODE : DEVICE_LBA_MODE | DEVICE_SECOND);
  // The status now comes from the chosen drive, which must be idle before its registers are
  // written.
  return WaitWhile(STATUS_BUSY | STATUS_DATA_REQUEST);
}

EFI_STATUS Channel::WaitWhile(UINT8 Bits) const {
  for (UINTN Waited = 0; (PortRead8(TaskFile + STATUS) & Bits) != 0; Waited += POLL_INTERVAL) {
    if (Waited >= DEADLINE) {
      // The reset reaches both drives of the channel, not just the one that hung.
      Reset();
      return EFI_DEVICE_ERROR;
    }
    gBS->Stall(POLL_INTERVAL);
  }
  return EFI_SUCCESS;
}

EFI_STATUS Channel::WaitForData() const {
  RETURN_IF_ERROR(WaitWhile(STATUS_BUSY));
  // A drive that rejects a command drops busy without requesting data.
  return (PortRead8(TaskFile + STATUS) & STATUS_DATA_REQUEST) != 0 ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

EFI_STATUS Channel::WaitForEnd() const {
  // The error bits count only once the drive is no longer busy. A pending data request means that
  // the command has not ended.
  RETURN_IF_ERROR(WaitWhile(STATUS_BUSY | STATUS_DATA_REQUEST));
  return (PortRead8(TaskFile + STATUS) & (STATUS_ERROR | STATUS_FAULT)) == 0 ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

void Channel::Reset() const {
  // The reset bit must be held for a moment and then released. Both writes keep interrupts off.
  PortWrite8(Control, CONTROL_NO_INTERRUPT | CONTROL_RESET);
  gBS->Stall(RESET_PULSE);
  PortWrite8(Control, CONTROL_NO_INTERRUPT);
  gBS->Stall(RESET_RECOVERY);
}

}  // namespace Ide
