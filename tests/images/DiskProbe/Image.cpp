// A test driver in the boot manager's place. It reports the drives, copies a file on each volume, and does both again
// whenever a disc has been changed.
#include <Library/DebugLib.h>
#include <Library/DriverEntryPoint.h>
#include <Library/FileHandleLib.h>
#include <Library/MathLib.h>
#include <Library/ProtocolLib.h>
#include <Protocol/BlockIo.h>
#include <Protocol/DevicePathToText.h>

namespace {

constexpr UINTN POLL_MICROSECONDS = 20'000;

PoolString PathOf(EFI_HANDLE Handle) {
  const auto* Converter = LocateProtocol<EFI_DEVICE_PATH_TO_TEXT_PROTOCOL>();
  return PoolString{Converter->ConvertDevicePathToText(ProtocolOn<EFI_DEVICE_PATH_PROTOCOL>(Handle), false, false)};
}

// An odd Shift puts the data where DMA cannot reach it.
EFI_STATUS CopyInput(EFI_HANDLE Volume, const CHAR16* Target, UINTN Shift, UINT32& Crc) {
  FilePtr File;
  RETURN_IF_ERROR(FileOpenOnVolume(Volume, u"input.bin", EFI_FILE_MODE_READ, File));
  const PoolPtr<EFI_FILE_INFO> Info{FileInfoGet(File.get())};
  UINTN Size = Info->FileSize;
  const PoolPtr<UINT8[]> Buffer{static_cast<UINT8*>(PoolAllocate(Shift + Size))};
  RETURN_IF_ERROR(FileDataRead(File.get(), &Size, &Buffer[Shift]));
  Crc = Crc32({&Buffer[Shift], Size});
  RETURN_IF_ERROR(
      FileOpenOnVolume(Volume, Target, EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE | EFI_FILE_MODE_CREATE, File));
  return FileDataWrite(File.get(), &Size, &Buffer[Shift]);
}

void Report() {
  for (const auto [Handle, Device] : HandlesWith<EFI_BLOCK_IO_PROTOCOL>()) {
    if (const EFI_BLOCK_IO_MEDIA& Media = *Device->Media; !Media.LogicalPartition) {
      DEBUG(ERRLVL_INFO, "drive %s removable=%d bytes=%ld\n", PathOf(Handle).get(), Media.RemovableMedia,
            Media.MediaPresent ? (Media.LastBlock + 1) * Media.BlockSize : 0);
    }
  }
  for (EFI_HANDLE Volume : HandleList{EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid}) {
    for (const UINTN Shift : {0, 1}) {
      UINT32 Crc = 0;
      const EFI_STATUS Status = CopyInput(Volume, Shift == 0 ? u"Even copy.bin" : u"Odd copy.bin", Shift, Crc);
      DEBUG(ERRLVL_INFO, "volume crc=%08x %r\n", Crc, Status);
    }
  }
  DEBUG(ERRLVL_INFO, "end of report\n");
}

// Gives a number that changes with any drive's medium.
UINTN ConnectAll() {
  for (EFI_HANDLE Handle : HandleList::All()) {
    gBS->ConnectController(Handle, nullptr, nullptr, true);
  }
  UINTN State = 0;
  for (const auto [Handle, Device] : HandlesWith<EFI_BLOCK_IO_PROTOCOL>()) {
    State += Device->Media->MediaId + 1;
  }
  return State;
}

EFI_STATUS Watch(EFI_HANDLE /*ImageHandle*/, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  for (UINTN Reported = 0;; gBS->Stall(POLL_MICROSECONDS)) {
    if (const UINTN State = ConnectAll(); std::exchange(Reported, State) != State) {
      Report();
    }
  }
}

constexpr EFI_IMAGE_ENTRY_POINT CONSTRUCTORS[] = {BootServicesTableInit, RuntimeServicesTableInit};
constexpr DRIVER_IMAGE IMAGE{.Constructors = CONSTRUCTORS, .Entry = Watch};

}  // namespace

extern "C" EFI_STATUS DiskProbeEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  return DriverImageEntry(IMAGE, ImageHandle, SystemTable);
}
