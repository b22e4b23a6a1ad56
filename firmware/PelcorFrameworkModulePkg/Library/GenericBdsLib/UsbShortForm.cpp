// Finding a USB device by its class or its serial number, and loading an image from it.

#include <Library/DebugLib.h>
#include <Library/GenericBdsLib/Connect.h>
#include <Library/ProtocolLib.h>
#include <Protocol/UsbIo.h>

#include "GenericBdsLib/ShortForm.h"

namespace {

// A field of all ones matches anything.
template <typename Field>
bool FieldMatches(Field Wanted, Field Actual) {
  return Wanted == std::numeric_limits<Field>::max() || Wanted == Actual;
}

bool ClassMatches(const USB_CLASS_DEVICE_PATH& Node, UINT8 Class, UINT8 SubClass, UINT8 Protocol) {
  return FieldMatches(Node.DeviceClass, Class) && FieldMatches(Node.DeviceSubClass, SubClass) &&
         FieldMatches(Node.DeviceProtocol, Protocol);
}

bool MatchUsbClassNode(EFI_USB_IO_PROTOCOL* UsbIo, const USB_CLASS_DEVICE_PATH* Node) {
  EFI_USB_DEVICE_DESCRIPTOR Device{};
  if (Node == nullptr || EFI_ERROR(UsbIo->UsbGetDeviceDescriptor(UsbIo, &Device)) ||
      !FieldMatches(Node->VendorId, Device.IdVendor) || !FieldMatches(Node->ProductId, Device.IdProduct)) {
    return false;
  }
  if (Device.DeviceClass != 0) {
    return ClassMatches(*Node, Device.DeviceClass, Device.DeviceSubClass, Device.DeviceProtocol);
  }
  EFI_USB_INTERFACE_DESCRIPTOR Interface{};
  return !EFI_ERROR(UsbIo->UsbGetInterfaceDescriptor(UsbIo, &Interface)) &&
         ClassMatches(*Node, Interface.InterfaceClass, Interface.InterfaceSubClass, Interface.InterfaceProtocol);
}

// Whole characters, without the terminator that the node may or may not have.
Bytes SerialNumberOf(const USB_WWID_DEVICE_PATH& Node) {
  const Bytes Tail = NodeTail(Node);
  const Bytes Serial = Tail.first(AlignDown(Tail.size(), sizeof(CHAR16)));
  const bool IsTerminated = !Serial.empty() && BytesEqual(Serial.last(sizeof(CHAR16)), BytesOf(u'\0'));
  return IsTerminated ? Serial.first(Serial.size() - sizeof(CHAR16)) : Serial;
}

bool StringEndsWith(EFI_USB_IO_PROTOCOL* UsbIo, UINT16 Language, UINT8 StringIndex, Bytes Ending) {
  PoolString String;
  const EFI_STATUS Status = UsbIo->UsbGetStringDescriptor(UsbIo, Language, StringIndex, OutPtr{String});
  if (EFI_ERROR(Status) || !String) {
    return false;
  }
  const Bytes Characters = BytesAt(String.get(), StrLen(String.get()) * sizeof(CHAR16));
  return Characters.size() >= Ending.size() && BytesEqual(Characters.last(Ending.size()), Ending);
}

// A node holds only the end of a long serial number.
bool SerialNumberMatches(EFI_USB_IO_PROTOCOL* UsbIo, UINT8 StringIndex, Bytes Serial) {
  const UINT16* Languages = nullptr;
  UINT16 TableSize = 0;
  if (Serial.empty() || StringIndex == 0 || EFI_ERROR(UsbIo->UsbGetSupportedLanguages(UsbIo, &Languages, &TableSize)) ||
      Languages == nullptr) {
    return false;
  }
  return std::ranges::any_of(std::span{Languages, TableSize / sizeof(UINT16)},
                             [&](UINT16 Language) { return StringEndsWith(UsbIo, Language, StringIndex, Serial); });
}

bool MatchUsbWwidNode(EFI_USB_IO_PROTOCOL* UsbIo, const USB_WWID_DEVICE_PATH* Node) {
  EFI_USB_DEVICE_DESCRIPTOR Device{};
  EFI_USB_INTERFACE_DESCRIPTOR Interface{};
  return Node != nullptr && !EFI_ERROR(UsbIo->UsbGetDeviceDescriptor(UsbIo, &Device)) &&
         Device.IdVendor == Node->VendorId && Device.IdProduct == Node->ProductId &&
         !EFI_ERROR(UsbIo->UsbGetInterfaceDescriptor(UsbIo, &Interface)) &&
         Interface.InterfaceNumber == Node->InterfaceNumber &&
         SerialNumberMatches(UsbIo, Device.StrSerialNumber, SerialNumberOf(*Node));
}

// Rest is what follows the short-form node, and may be empty.
LOAD_RESULT LoadFromUsbDevice(const EFI_DEVICE_PATH_PROTOCOL* Device, const EFI_DEVICE_PATH_PROTOCOL* Rest) {
  const DevicePathPtr File = DevicePathIsEnd(Rest) ? nullptr : DevicePathAppend(Device, Rest);
  BdsLibConnectPath(File.get());
  return LoadBootImage(File.get(), Device);
}

// An empty parent path stands for the whole machine.
LOAD_RESULT LoadImageFromUsbShortForm(const EFI_DEVICE_PATH_PROTOCOL* Parent, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  for (const auto [Handle, UsbIo] : HandlesWith<EFI_USB_IO_PROTOCOL>()) {
    const EFI_DEVICE_PATH_PROTOCOL* Device = DevicePathOfHandle(Handle);
    if (DevicePathStartsWith(Device, Parent) && (MatchUsbClassNode(UsbIo, NodeAs<USB_CLASS_DEVICE_PATH>(Node)) ||
                                                 MatchUsbWwidNode(UsbIo, NodeAs<USB_WWID_DEVICE_PATH>(Node)))) {
      if (const LOAD_RESULT Loaded = LoadFromUsbDevice(Device, DevicePathNextNode(Node))) {
        return Loaded;
      }
    }
  }
  return {};
}

}  // namespace

const EFI_DEVICE_PATH_PROTOCOL* FindUsbShortFormNode(const EFI_DEVICE_PATH_PROTOCOL* DevicePath) {
  for (const EFI_DEVICE_PATH_PROTOCOL* Node : NodesOf(DevicePath)) {
    if (IsUsbShortFormNode(Node)) {
      return Node;
    }
  }
  return nullptr;
}

LOAD_RESULT ExpandUsbShortFormAndLoad(const EFI_DEVICE_PATH_PROTOCOL* DevicePath) {
  const EFI_DEVICE_PATH_PROTOCOL* Node = FindUsbShortFormNode(DevicePath);
  if (Node == nullptr) {
    return {};
  }
  const DevicePathPtr Parent = DevicePathCopyUpTo(DevicePath, Node);
  ASSERT(Parent != nullptr, "TempDevicePath != nullptr");
  const LOAD_RESULT Loaded = LoadImageFromUsbShortForm(Parent.get(), Node);
  if (Loaded || Node != DevicePath) {
    return Loaded;
  }
  // The path names no host controller, so none has been connected for it yet.
  ConnectUsbHostsForShortForm(USB_HOST_ANY, Node);
  return LoadImageFromUsbShortForm(Parent.get(), Node);
}
