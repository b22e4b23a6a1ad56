// Doubles for what a machine boots from. Each puts its protocol on the handle of a path, which it makes if need be, and
// lives until the test ends.
#pragma once

#include <IndustryStandard/Pci.h>
#include <Protocol/SimpleNetwork.h>
#include <Protocol/UsbIo.h>
#include <Uefi/Types.h>

#include <functional>
#include <map>

#include "Support/TestPath.h"

EFI_HANDLE DeviceAt(const TestPath& Path);

// Plays the device's driver: runs whenever the device is connected, and is told what the caller wants behind it.
void OnConnect(const TestPath& Path, std::function<void(const EFI_DEVICE_PATH_PROTOCOL* Remaining)> Start);

// Block I/O whose blocks hold nothing of interest.
enum class Medium { Fixed, Removable };
void AddDrive(const TestPath& Path, Medium Kind = Medium::Fixed);

// Read-only files by their whole names, such as u"\\EFI\\BOOT\\BOOTX64.EFI".
using FileMap = std::map<std::u16string, ByteVector>;
FileMap& AddFileSystem(const TestPath& Path, FileMap Files = {});
UINTN OpenFileCount();

// Without an image it finds none.
void AddLoadFile(const TestPath& Path, ByteVector Image = {});

// Answers configuration reads, and lets itself be enabled.
void AddPciFunction(const TestPath& Path, PCI_CLASS_CODE Class);

struct USB_IDENTITY {
  EFI_USB_DEVICE_DESCRIPTOR Device{};
  EFI_USB_INTERFACE_DESCRIPTOR Interface{};
  std::u16string SerialNumber{};  // In the second of the device's two languages.
};
void AddUsbDevice(const TestPath& Path, USB_IDENTITY Identity);

// Stopped, and senses its cable only while it is initialized.
EFI_SIMPLE_NETWORK_MODE& AddNetworkCard(const TestPath& Path, bool HasCable);
