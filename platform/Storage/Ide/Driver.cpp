// Starts a PCI IDE controller and finds its drives.
#include "Storage/Ide/Driver.h"

#include <optional>

#include "DriverModel/Driver.h"
#include "Pci/Config.h"
#include "Storage/Ide/Drives.h"

namespace Ide {
namespace {

// Bits of the programming interface
constexpr UINT8 NATIVE_CHANNELS = 0x05;
constexpr UINT8 BUS_MASTER_CAPABLE = 0x80;

constexpr UINT32 BUS_MASTER_BAR_OFFSET = PCI_BAR_OFFSET + 4 * sizeof(UINT32);

// A PIIX has a timing word for each channel. Linux passes over a channel whose decoding the firmware left off.
constexpr UINT32 PIIX_TIMING_OFFSET = 0x40;
constexpr UINT32 PIIX_DECODE_BOTH_CHANNELS = 0x8000'8000;

class IdeController : public DriverOn<EFI_PCI_IO_PROTOCOL> {
 public:
  static bool Supports(EFI_HANDLE, EFI_PCI_IO_PROTOCOL& Pci, RemainingPath) {
    const PCI_CLASS_CODE Class = ClassOf(Pci);
    return Class.IsKindOf(PCI_CLASS_IDE) &&
           (Class.Interface & (NATIVE_CHANNELS | BUS_MASTER_CAPABLE)) == BUS_MASTER_CAPABLE;
  }

  // Looking for all four drives costs so little that no remaining path narrows it.
  EFI_STATUS Start(RemainingPath) {
    RETURN_IF_ERROR(Enable());
    const UINT16 BusMasterBase = ReadConfig<UINT16>(*Parent(), BUS_MASTER_BAR_OFFSET) & ~PCI_BAR_IO_FLAGS;
    for (UINT8 Number = 0; Number < CHANNEL_COUNT; ++Number) {
      Channels[Number].Cable.emplace(*Parent(), Number, BusMasterBase);
      for (UINT8 Unit = 0; Unit < DRIVES_PER_CHANNEL; ++Unit) {
        Channels[Number].Probe(Unit);
      }
    }
    return Resume(nullptr);
  }

  // Makes the children that are missing: at first all, later those that somebody disconnected.
  EFI_STATUS Resume(RemainingPath) {
    EFI_STATUS Status = EFI_ALREADY_STARTED;
    for (UINT8 Number = 0; Number < CHANNEL_COUNT; ++Number) {
      for (UINT8 Unit = 0; Unit < DRIVES_PER_CHANNEL; ++Unit) {
        const FixedDevicePath Node{ATAPI_DEVICE_PATH{.PrimarySecondary = Number, .SlaveMaster = Unit}};
        if (const Drive* Found = Channels[Number].Drives[Unit]; Found != nullptr && !HasChild(Node.Get())) {
          RETURN_IF_ERROR(AddChild(Node.Get(), Found->Protocol()));
          Status = EFI_SUCCESS;
        }
      }
    }
    return HasChildren() ? Status : EFI_SUCCESS;
  }

 private:
  struct CHANNEL {
    void Probe(UINT8 Unit) {
      IDENTITY Identity;
      const DriveKind Kind = Cable->Identify(Unit, Identity);
      if (Kind == DriveKind::Packet) {
        Drives[Unit] = &CdDrives[Unit].emplace(*Cable, Unit);
      } else if (Kind == DriveKind::Disk && Disk::IsUsable(Identity)) {
        Drives[Unit] = &Disks[Unit].emplace(*Cable, Unit, Identity);
      }
    }

    std::optional<Channel> Cable;
    std::optional<Disk> Disks[DRIVES_PER_CHANNEL];
    std::optional<CdDrive> CdDrives[DRIVES_PER_CHANNEL];
    const Drive* Drives[DRIVES_PER_CHANNEL]{};
  };

  EFI_STATUS Enable() const {
    EFI_PCI_IO_PROTOCOL& Pci = *Parent();
    if (ReadConfig<UINT16>(Pci, PCI_VENDOR_ID_OFFSET) == INTEL_VENDOR_ID) {
      RETURN_IF_ERROR(Pci.Pci.Write(&Pci, EfiPciIoWidthUint32, PIIX_TIMING_OFFSET, 1, &PIIX_DECODE_BOTH_CHANNELS));
    }
    return Pci.Attributes(&Pci, EfiPciIoAttributeOperationEnable, EFI_PCI_DEVICE_ENABLE, nullptr);
  }

  CHANNEL Channels[CHANNEL_COUNT];
};

}  // namespace

EFI_STATUS Install() {
  return InstallDriver<IdeController>();
}

}  // namespace Ide
