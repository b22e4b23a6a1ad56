// A load option is parsed, shown, booted, started as a driver and pruned, on a machine with a device of every kind.
//
// An input of one piece is the option's value. Otherwise each piece is a node of its path, with the length corrected.
#include <Library/GenericBdsLib/Boot.h>
#include <Library/GenericBdsLib/Console.h>
#include <Library/GenericBdsLib/DisplayText.h>
#include <Library/GenericBdsLib/Enumerate.h>
#include <Library/UefiLib.h>
#include <Protocol/BootPlatform.h>
#include <Protocol/DevicePathToText.h>

#include "Fuzz.h"
#include "GenericBdsLib/ShortForm.h"
#include "Support/BootTest.h"

namespace {

using Fuzz::Blob;

constexpr UINT16 VENDOR = 0x46F4;
// Seeds name the partition by this node alone, and BdsLibExpandHardDriveShortForm has to find the
// drive that Prepare puts behind DISK.
constexpr HARDDRIVE_DEVICE_PATH PARTITION{
    .PartitionNumber = 1, .Signature = {7}, .MBRType = MBR_TYPE_GPT, .SignatureType = SIGNATURE_TYPE_GUID};

const TestPath DISK = PciPath(1, 1) / ATAPI_DEVICE_PATH{};
const TestPath STICK = PciPath(1, 2) / USB_DEVICE_PATH{};
const TestPath NETWORK = PciPath(3) / MAC_ADDR_DEVICE_PATH{};

Blob OptionOf(const std::vector<Blob>& Pieces) {
  if (Pieces.size() == 1) {
    return Pieces.front();
  }
  TestPath Path;
  for (const Blob& Node : Pieces) {
    // Pieces shorter than a node's header of four bytes are left out, so the path may end up
    // empty.
    if (Node.size() >= sizeof(EFI_DEVICE_PATH_PROTOCOL)) {
      Path = Path / NodeOfBytes(Node);
    }
  }
  return OptionValue(u"Option", Path.Value());
}

Blob PiecesOf(const TestPath& Path) {
  // The empty first piece keeps a path of one node from being taken for an option's value, since
  // OptionOf then sees two pieces. It is too short for a node and drops out there.
  std::vector<Blob> Nodes(1);
  for (const EFI_DEVICE_PATH_PROTOCOL* Node : NodesOf<const EFI_DEVICE_PATH_PROTOCOL>(Path)) {
    Nodes.push_back(ToVector(BytesAt(Node, Node->Length)));
  }
  return Fuzz::Joined(Nodes);
}

void TryAsOption() {
  LIST_NODE Options = EmptyList(Options);
  BDS_OPTION_RECORD* Option = BdsLibLoadOptionToRecord(Options, BootOptionName(0));
  if (Option != nullptr) {
    ConnectBootOption(*Option);
    Boot(*Option);
    BdsLibStartDriverOptions(Options);
  }
  // Also runs when the option could not be read, so enumeration meets a broken variable too.
  BdsLibEnumerateBootOptions(Options);
}

// The other variables that hold paths.
void TryAsList(Bytes Paths) {
  Store(HDDP_CACHE, Paths, VARIABLE_NV_BS_RT, HDDP_VENDOR_GUID);
  // Whatever the cache holds, the partition is on the machine and has to be found.
  EXPECT_NE(BdsLibExpandHardDriveShortForm(TestPath{PARTITION}), nullptr);
  Store(CON_OUT_VARIABLE, Paths);
  BdsLibEditConsoleVariable(CON_OUT_VARIABLE, DISK, STICK);
  BdsLibConnectConsolePaths(CON_OUT_VARIABLE);
}

void ShowInBothWays(const TestPath& Path) {
  DevicePathToDisplayText(Path);
  // The second time, the text has to be made without the protocol. Nothing here puts it back, so
  // this has to stay the last step of Run.
  RemoveProtocol<EFI_DEVICE_PATH_TO_TEXT_PROTOCOL>();
  DevicePathToDisplayText(Path);
}

}  // namespace

void Fuzz::Prepare() {
  Start<BootTest>();
  // Both images return at once, so that starting one gives control back.
  const Blob Loader = NativeImage([](EFI_HANDLE) { return EFI_SUCCESS; });
  const Blob Driver = NativeImage([](EFI_HANDLE) { return EFI_SUCCESS; }, IMAGE_SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER);
  // The second name is what the seeds' two file nodes, \a and b, spell together.
  const FileMap Files{{DEFAULT_LOADER, Loader}, {u"\\a\\b", Driver}};

  AddDrive(DISK);
  AddDrive(DISK / PARTITION);
  AddFileSystem(DISK / PARTITION, Files);
  AddPciFunction(PciPath(1, 2), {.SubClass = 0x03, .BaseClass = 0x0C});
  // The vendor is the one in the USB class and WWID seeds, and the serial number ends in the 2
  // that the WWID seed asks for.
  AddUsbDevice(STICK, {.Device = {.IdVendor = VENDOR}, .SerialNumber = u"12"});
  AddDrive(STICK, Medium::Removable);
  AddFileSystem(STICK, Files);
  AddNetworkCard(NETWORK, /*HasCable=*/true);
  AddLoadFile(NETWORK, Loader);
  AddVolumeFile(SHELL_APP_FILE_GUID, EFI_FV_FILETYPE_APPLICATION, EFI_SECTION_PE32, Loader);
}

std::vector<Blob> Fuzz::Seeds() {
  const TestPath File = FileNode(u"\\a") / FileNode(u"b");
  const TestPath Paths[] = {
      DISK,
      PARTITION / File,
      STICK / File,
      NETWORK / IPV4_DEVICE_PATH{} / IPV6_DEVICE_PATH{} / WithTail(ISCSI_DEVICE_PATH{}, TextBytes("target")),
      USB_CLASS_DEVICE_PATH{.VendorId = VENDOR} / File,
      PciPath(1, 2) / WithTail(USB_WWID_DEVICE_PATH{.VendorId = VENDOR}, TextBytes(u"2")),
      TestPath{MEMMAP_DEVICE_PATH{}} / MEDIA_FW_VOL_FILEPATH_DEVICE_PATH{.FvFileName = SHELL_APP_FILE_GUID},
      WithTail(BBS_BBS_DEVICE_PATH{.DeviceType = BBS_TYPE_HARDDRIVE}, TextBytes("disk")),
      Instances({DISK / PARTITION, PciPath(1) / AcpiNode(PNP_SERIAL_PORT) / UART_DEVICE_PATH{}}),
      TestPath{SAS_DEVICE_PATH{}} / UART_FLOW_CONTROL_DEVICE_PATH{} / DEBUGPORT_DEVICE_PATH{},
      WithTail(ACPI_EXTENDED_HID_DEVICE_PATH{}, BytesOf("h\0u\0c")),
  };
  // The only seed of a single piece, and so the one in which the fuzzer can alter the attributes,
  // description and optional data.
  std::vector<Blob> Inputs{
      OptionValue(u"Disk", (DISK / PARTITION / File).Value(), LOAD_OPTION_ACTIVE, BytesOf("data"))};
  std::ranges::transform(Paths, std::back_inserter(Inputs), PiecesOf);
  return Inputs;
}

void Fuzz::Run(Bytes Input) {
  const Blob Value = OptionOf(Pieces(Input));
  Store(BootOptionName(0), Value);
  StoreOrder({0});
  TryAsOption();
  const std::optional Option = ParseLoadOption(Value);
  // Bytes that do not parse as an option still serve as a path list, so the cache and the console
  // variable are tried with every input.
  TryAsList(Option ? Option->FilePathList : Value);
  if (Option) {
    ShowInBothWays(TestPath::Of(Option->DevicePath()));
  }
}
