/*
 * Plays boot devices by installing protocol structs whose functions are lambdas without captures.
 * Each struct is the base of a Double that also holds the device's data, so a function gets from
 * its This pointer to that data through DataOf. The Add functions find or make the handle with
 * DeviceAt, then Install keeps the Double in a static list and publishes its address. Open files
 * are the exception: OpenFile allocates them, their Close deletes them, and a counter tracks how
 * many remain.
 */
#include "Support/BootDevices.h"

#include <Guid/FileInfo.h>
#include <Library/DebugLib.h>
#include <Library/DevicePathLib.h>
#include <Library/ProtocolLib.h>
#include <Protocol/BlockIo.h>
#include <Protocol/DriverBinding.h>
#include <Protocol/LoadFile.h>
#include <Protocol/PciIo.h>
#include <Protocol/SimpleFileSystem.h>

#include <list>

namespace {

// There is one list for each type. A list never moves its elements, so the addresses handed out as
// protocols stay valid as more are added.
template <typename T>
T& KeepForever(T Object) {
  static std::list<T> Kept;
  return Kept.emplace_back(std::move(Object));
}

// A protocol with its double's data behind it.
template <typename Protocol, typename State>
struct Double : Protocol {
  State Data;
};

// The cast is unchecked: State must be the very type that was paired with this protocol, and This
// must point into a Double.
template <typename State, typename Protocol>
State& DataOf(Protocol* This) {
  return static_cast<Double<Protocol, State>*>(This)->Data;
}

// Handle must exist already. It is passed by value, so a handle made here from null would not
// reach the caller.
template <typename Protocol, typename State>
Double<Protocol, State>& Install(EFI_HANDLE Handle, Protocol Interface, State Data) {
  auto& Kept = KeepForever(Double<Protocol, State>{Interface, std::move(Data)});
  ASSERT_EFI_ERROR(InstallProtocols<Protocol>(Handle, &Kept));
  return Kept;
}

// Follows the usual two-call pattern. With room for 100 bytes and 300 to give, Size becomes 300
// and nothing is copied, so the caller can allocate and ask again. Size is updated on success as
// well, and a null buffer counts as too small whatever the size.
EFI_STATUS Deliver(Bytes Data, UINTN* Size, void* Buffer) {
  if (std::exchange(*Size, Data.size()) < Data.size() || Buffer == nullptr) {
    return EFI_BUFFER_TOO_SMALL;
  }
  CopyMem(Buffer, Data.data(), Data.size());
  return EFI_SUCCESS;
}

// Contents is a view into the map's vector, not a copy, so an entry must not be replaced while it
// is open. The root is an OPEN_FILE with empty contents.
struct OPEN_FILE {
  const FileMap* Files;
  Bytes Contents{};
  UINT64 Position = 0;
};
using FileDouble = Double<EFI_FILE_PROTOCOL, OPEN_FILE>;

// Counts roots as well as files, since OpenVolume also goes through OpenFile.
UINTN mOpenFiles;

EFI_STATUS OpenFile(OPEN_FILE Data, EFI_FILE_PROTOCOL** File) {
  const EFI_FILE_PROTOCOL Interface{
      .Open =
          [](EFI_FILE_PROTOCOL* This, EFI_FILE_PROTOCOL** Opened, const CHAR16* Name, UINT64 Mode, UINT64) {
            const FileMap* Files = DataOf<OPEN_FILE>(This).Files;
            // The mode is checked before the name, so opening a missing file for writing also
            // gives EFI_WRITE_PROTECTED.
            if (Mode != EFI_FILE_MODE_READ) {
              return EFI_WRITE_PROTECTED;
            }
            // Names are looked up as whole keys of the map, whichever open file they are asked of;
            // nothing is resolved relative to This.
            return Files->contains(Name) ? OpenFile({Files, Files->at(Name)}, Opened) : EFI_NOT_FOUND;
          },
      .Close =
          [](EFI_FILE_PROTOCOL* This) {
            delete static_cast<FileDouble*>(This);
            --mOpenFiles;
            return EFI_SUCCESS;
          },
      .Read =
          [](EFI_FILE_PROTOCOL* This, UINTN* Size, void* Buffer) {
            auto& Open = DataOf<OPEN_FILE>(This);
            // SetPosition takes any value, so the position is clamped here. At position 10 in a
            // file of 4 bytes the rest is empty, and the read succeeds with a size of 0.
            const Bytes Rest = Open.Contents.subspan(std::min(Open.Position, Open.Contents.size()));
            const Bytes Piece = Rest.first(std::min(*Size, Rest.size()));
            Open.Position += Piece.size();
            return Deliver(Piece, Size, Buffer);
          },
      .SetPosition =
          [](EFI_FILE_PROTOCOL* This, UINT64 Position) {
            DataOf<OPEN_FILE>(This).Position = Position;
            return EFI_SUCCESS;
          },
      .GetInfo =
          [](EFI_FILE_PROTOCOL* This, const EFI_GUID* Type, UINTN* Size, void* Buffer) {
            // Only the sizes are filled in; the other fields stay zero, even for the root.
            const EFI_FILE_INFO Info{.Size = sizeof(Info), .FileSize = DataOf<OPEN_FILE>(This).Contents.size()};
            return *Type == EFI_FILE_INFO::Guid ? Deliver(BytesOf(Info), Size, Buffer) : EFI_UNSUPPORTED;
          },
  };
  *File = new FileDouble{Interface, Data};
  ++mOpenFiles;
  return EFI_SUCCESS;
}

struct NETWORK_CARD {
  bool HasCable;
  EFI_SIMPLE_NETWORK_MODE Mode{.MediaPresentSupported = true};
};

// Moves the card only if it is in the state From, so calls out of order fail and change nothing.
// MediaPresent is worked out anew on each success: it is true only with a cable and in the
// initialized state. GetStatus passes the same state twice just to sense the cable again, which
// overwrites what a test stored in MediaPresent.
EFI_STATUS ChangeState(EFI_SIMPLE_NETWORK_PROTOCOL* This, EFI_SIMPLE_NETWORK_STATE From, EFI_SIMPLE_NETWORK_STATE To) {
  if (This->Mode->State != From) {
    return EFI_DEVICE_ERROR;
  }
  This->Mode->State = To;
  This->Mode->MediaPresent = To == EfiSimpleNetworkInitialized && DataOf<NETWORK_CARD>(This).HasCable;
  return EFI_SUCCESS;
}

}  // namespace

EFI_HANDLE DeviceAt(const TestPath& Path) {
  // A match may cover just the front of the path, such as a parent device. Only when nothing
  // remains is it this device, and then several doubles share one handle.
  if (const PATH_MATCH Found = LocateAlongPath<EFI_DEVICE_PATH_PROTOCOL>(Path); Found && DevicePathIsEnd(Found.Rest)) {
    return Found.Handle;
  }
  EFI_HANDLE Handle = nullptr;
  ASSERT_EFI_ERROR(InstallProtocols<EFI_DEVICE_PATH_PROTOCOL>(Handle, KeepForever(Path)));
  return Handle;
}

// Installs a driver binding on a handle of its own that supports just the one device. Start hands
// the remaining path to the script and reports success whatever the script did.
void OnConnect(const TestPath& Path, std::function<void(const EFI_DEVICE_PATH_PROTOCOL* Remaining)> Start) {
  struct SCRIPT {
    EFI_HANDLE Device;
    decltype(Start) Run;
  };
  EFI_HANDLE Driver = nullptr;
  const EFI_DRIVER_BINDING_PROTOCOL Interface{
      .Supported = [](auto* This, EFI_HANDLE Controller,
                      auto*) { return Controller == DataOf<SCRIPT>(This).Device ? EFI_SUCCESS : EFI_UNSUPPORTED; },
      .Start =
          [](auto* This, EFI_HANDLE, auto* Remaining) {
            DataOf<SCRIPT>(This).Run(Remaining);
            return EFI_SUCCESS;
          },
  };
  auto& Binding =
      KeepForever(Double<EFI_DRIVER_BINDING_PROTOCOL, SCRIPT>{Interface, {DeviceAt(Path), std::move(Start)}});
  ASSERT_EFI_ERROR(InstallProtocols<EFI_DRIVER_BINDING_PROTOCOL>(Driver, &Binding));
  // The driver's handle exists only once the protocol is installed, so these fields are set
  // afterwards.
  Binding.ImageHandle = Binding.DriverBindingHandle = Driver;
}

void AddDrive(const TestPath& Path, Medium Kind) {
  const EFI_BLOCK_IO_PROTOCOL Interface{
      .ReadBlocks =
          [](EFI_BLOCK_IO_PROTOCOL*, UINT32, EFI_LBA, UINTN Size, void* Buffer) {
            ClearMem(Buffer, Size);
            return EFI_SUCCESS;
          },
  };
  const EFI_BLOCK_IO_MEDIA Media{.RemovableMedia = Kind == Medium::Removable, .MediaPresent = true, .BlockSize = 512};
  auto& Drive = Install(DeviceAt(Path), Interface, Media);
  // Media must point at the kept copy, whose address is known only after Install; the local one is
  // gone when this function returns.
  Drive.Media = &Drive.Data;
}

// The returned map is the one that the double reads, so files added to it later can be opened too.
FileMap& AddFileSystem(const TestPath& Path, FileMap Files) {
  const EFI_SIMPLE_FILE_SYSTEM_PROTOCOL Interface{
      .OpenVolume = [](auto* This, EFI_FILE_PROTOCOL** Root) { return OpenFile({&DataOf<FileMap>(This)}, Root); },
  };
  return Install(DeviceAt(Path), Interface, std::move(Files)).Data;
}

UINTN OpenFileCount() {
  return mOpenFiles;
}

void AddLoadFile(const TestPath& Path, ByteVector Image) {
  const EFI_LOAD_FILE_PROTOCOL Interface{
      .LoadFile =
          [](auto* This, auto*, BOOLEAN, UINTN* Size, void* Buffer) {
            const auto& File = DataOf<ByteVector>(This);
            // An empty image means no file, which differs from a buffer that is too small.
            return File.empty() ? EFI_NOT_FOUND : Deliver(File, Size, Buffer);
          },
  };
  Install(DeviceAt(Path), Interface, std::move(Image));
}

void AddPciFunction(const TestPath& Path, PCI_CLASS_CODE Class) {
  EFI_PCI_IO_PROTOCOL Interface{};
  Interface.Pci.Read = [](auto* This, EFI_PCI_IO_PROTOCOL_WIDTH Width, UINT32 Offset, UINTN Count, void* Buffer) {
    // Width is the log2 of the access size: two 32-bit reads give 2 << 2 = 8 bytes. Deliver needs
    // a size it can write to, and the range must lie within the header.
    UINTN Size = Count << Width;
    return Deliver(BytesOf(DataOf<PCI_CONFIG_HEADER>(This)).subspan(Offset, Size), &Size, Buffer);
  };
  Interface.Attributes = [](auto*, EFI_PCI_IO_PROTOCOL_ATTRIBUTE_OPERATION, UINT64, UINT64*) { return EFI_SUCCESS; };
  Install(DeviceAt(Path), Interface, PCI_CONFIG_HEADER{.Class = Class});
}

void AddUsbDevice(const TestPath& Path, USB_IDENTITY Identity) {
  static constexpr UINT16 LANGUAGES[] = {0x0407, 0x0409};
  const EFI_USB_IO_PROTOCOL Interface{
      .UsbGetDeviceDescriptor =
          [](auto* This, auto* Descriptor) {
            *Descriptor = DataOf<USB_IDENTITY>(This).Device;
            return EFI_SUCCESS;
          },
      .UsbGetInterfaceDescriptor =
          [](auto* This, auto* Descriptor) {
            *Descriptor = DataOf<USB_IDENTITY>(This).Interface;
            return EFI_SUCCESS;
          },
      .UsbGetStringDescriptor =
          [](auto* This, UINT16 Language, UINT8, CHAR16** String) {
            // Only the second language has the serial number, so a caller that tries just the
            // first finds none.
            if (Language != LANGUAGES[1]) {
              return EFI_NOT_FOUND;
            }
            *String = StrDuplicate(DataOf<USB_IDENTITY>(This).SerialNumber.c_str()).release();
            return EFI_SUCCESS;
          },
      .UsbGetSupportedLanguages =
          [](auto*, const UINT16** Table, UINT16* TableSize) {
            *Table = LANGUAGES;
            *TableSize = sizeof(LANGUAGES);
            return EFI_SUCCESS;
          },
  };
  // Index 0 in a USB descriptor means that there is no such string. This must come before Identity
  // is moved from.
  Identity.Device.StrSerialNumber = Identity.SerialNumber.empty() ? 0 : 1;
  Install(DeviceAt(Path), Interface, std::move(Identity));
}

EFI_SIMPLE_NETWORK_MODE& AddNetworkCard(const TestPath& Path, bool HasCable) {
  const EFI_SIMPLE_NETWORK_PROTOCOL Interface{
      .Start = [](auto* This) { return ChangeState(This, EfiSimpleNetworkStopped, EfiSimpleNetworkStarted); },
      .Stop = [](auto* This) { return ChangeState(This, EfiSimpleNetworkStarted, EfiSimpleNetworkStopped); },
      .Initialize = [](auto* This, UINTN,
                       UINTN) { return ChangeState(This, EfiSimpleNetworkStarted, EfiSimpleNetworkInitialized); },
      .Shutdown = [](auto* This) { return ChangeState(This, EfiSimpleNetworkInitialized, EfiSimpleNetworkStarted); },
      .GetStatus = [](auto* This, UINT32*,
                      void**) { return ChangeState(This, EfiSimpleNetworkInitialized, EfiSimpleNetworkInitialized); },
  };
  auto& Card = Install(DeviceAt(Path), Interface, NETWORK_CARD{HasCable});
  // The protocol's Mode points into its own double, so the caller's reference and ChangeState see
  // the same state.
  Card.Mode = &Card.Data.Mode;
  return *Card.Mode;
}
