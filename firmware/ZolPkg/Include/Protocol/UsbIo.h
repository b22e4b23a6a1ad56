// The UEFI USB I/O protocol, as far as it identifies a device: descriptors and strings, but no transfers.
#pragma once

#include <Base.h>

struct [[gnu::packed]] EFI_USB_DEVICE_DESCRIPTOR {
  UINT8 Length;
  UINT8 DescriptorType;
  UINT16 BcdUsb;
  UINT8 DeviceClass;  // 0 when each interface names a class of its own
  UINT8 DeviceSubClass;
  UINT8 DeviceProtocol;
  UINT8 MaxPacketSize0;
  UINT16 IdVendor;
  UINT16 IdProduct;
  UINT16 BcdDevice;
  UINT8 StrManufacturer;
  UINT8 StrProduct;
  UINT8 StrSerialNumber;  // a string index; 0 when there is no serial number
  UINT8 NumConfigurations;
};
static_assert(sizeof(EFI_USB_DEVICE_DESCRIPTOR) == 18);

struct EFI_USB_INTERFACE_DESCRIPTOR {
  UINT8 Length;
  UINT8 DescriptorType;
  UINT8 InterfaceNumber;
  UINT8 AlternateSetting;
  UINT8 NumEndpoints;
  UINT8 InterfaceClass;
  UINT8 InterfaceSubClass;
  UINT8 InterfaceProtocol;
  UINT8 Interface;
};
static_assert(sizeof(EFI_USB_INTERFACE_DESCRIPTOR) == 9);

// Members that the firmware never calls only hold their place.
struct EFI_USB_IO_PROTOCOL {
  static constexpr EFI_GUID Guid = "2B2F68D6-0CD2-44CF-8E8B-BBA20B1B5B75"_guid;

  void* Transfers[6];
  EFI_STATUS (*UsbGetDeviceDescriptor)(EFI_USB_IO_PROTOCOL* This, EFI_USB_DEVICE_DESCRIPTOR* Descriptor);
  void* UsbGetConfigDescriptor;
  EFI_STATUS (*UsbGetInterfaceDescriptor)(EFI_USB_IO_PROTOCOL* This, EFI_USB_INTERFACE_DESCRIPTOR* Descriptor);
  void* UsbGetEndpointDescriptor;
  // The string is pool memory that the caller frees.
  EFI_STATUS (*UsbGetStringDescriptor)(EFI_USB_IO_PROTOCOL* This, UINT16 Language, UINT8 Index, CHAR16** String);
  // The table stays the driver's. Its size is in bytes.
  EFI_STATUS (*UsbGetSupportedLanguages)(EFI_USB_IO_PROTOCOL* This, const UINT16** Table, UINT16* TableSize);
  void* UsbPortReset;
};
static_assert(sizeof(EFI_USB_IO_PROTOCOL) == 13 * sizeof(void*));
