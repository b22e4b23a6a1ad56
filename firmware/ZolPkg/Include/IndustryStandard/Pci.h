// The configuration header of a PCI function, and the class codes that the firmware knows.
#pragma once

#include <Base.h>

inline constexpr UINT8 PCI_DEVICES_PER_BUS = 32;
inline constexpr UINT8 PCI_FUNCTIONS_PER_DEVICE = 8;
inline constexpr UINT8 PCI_BAR_COUNT = 6;
inline constexpr UINT32 PCI_CONFIG_SPACE_SIZE = 256;

// What a function that does not exist reads as.
inline constexpr UINT16 PCI_NO_VENDOR = 0xFFFF;
inline constexpr UINT16 INTEL_VENDOR_ID = 0x8086;

struct PCI_CLASS_CODE {
  UINT8 Interface;
  UINT8 SubClass;
  UINT8 BaseClass;

  friend constexpr bool operator==(const PCI_CLASS_CODE&, const PCI_CLASS_CODE&) = default;

  // Whether the two are the same kind of device, whatever their programming interfaces.
  constexpr bool IsKindOf(const PCI_CLASS_CODE& Other) const {
    return BaseClass == Other.BaseClass && SubClass == Other.SubClass;
  }
};

inline constexpr UINT8 PCI_BASE_CLASS_MASS_STORAGE = 0x01;
inline constexpr PCI_CLASS_CODE PCI_CLASS_IDE{.Interface = 0x00, .SubClass = 0x01, .BaseClass = 0x01};
inline constexpr PCI_CLASS_CODE PCI_CLASS_VGA{.Interface = 0x00, .SubClass = 0x00, .BaseClass = 0x03};
inline constexpr PCI_CLASS_CODE PCI_CLASS_ISA_BRIDGE{.Interface = 0x00, .SubClass = 0x01, .BaseClass = 0x06};
inline constexpr PCI_CLASS_CODE PCI_CLASS_OTHER_BRIDGE{.Interface = 0x00, .SubClass = 0x80, .BaseClass = 0x06};
inline constexpr PCI_CLASS_CODE PCI_CLASS_SERIAL_16550{.Interface = 0x02, .SubClass = 0x00, .BaseClass = 0x07};
inline constexpr PCI_CLASS_CODE PCI_CLASS_USB{.Interface = 0x00, .SubClass = 0x03, .BaseClass = 0x0C};

// The header of a device. That of a bridge is the same up to its two BARs.
struct PCI_CONFIG_HEADER {
  UINT16 VendorId;
  UINT16 DeviceId;
  UINT16 Command;
  UINT16 Status;
  UINT8 RevisionId;
  PCI_CLASS_CODE Class;
  UINT8 CacheLineSize;
  UINT8 LatencyTimer;
  UINT8 HeaderType;
  UINT8 SelfTest;
  UINT32 Bar[PCI_BAR_COUNT];
  UINT32 CardBusPointer;
  UINT16 SubsystemVendorId;
  UINT16 SubsystemId;
  UINT32 ExpansionRomBar;
  UINT8 CapabilityPointer;
  UINT8 Reserved[7];
  UINT8 InterruptLine;
  UINT8 InterruptPin;
  UINT8 MinGrant;
  UINT8 MaxLatency;
};
static_assert(sizeof(PCI_CONFIG_HEADER) == 64);

inline constexpr UINT8 PCI_VENDOR_ID_OFFSET = offsetof(PCI_CONFIG_HEADER, VendorId);
inline constexpr UINT8 PCI_COMMAND_OFFSET = offsetof(PCI_CONFIG_HEADER, Command);
inline constexpr UINT8 PCI_CLASS_CODE_OFFSET = offsetof(PCI_CONFIG_HEADER, Class);
inline constexpr UINT8 PCI_LATENCY_TIMER_OFFSET = offsetof(PCI_CONFIG_HEADER, LatencyTimer);
inline constexpr UINT8 PCI_HEADER_TYPE_OFFSET = offsetof(PCI_CONFIG_HEADER, HeaderType);
inline constexpr UINT8 PCI_BAR_OFFSET = offsetof(PCI_CONFIG_HEADER, Bar);
inline constexpr UINT8 PCI_INTERRUPT_LINE_OFFSET = offsetof(PCI_CONFIG_HEADER, InterruptLine);
inline constexpr UINT8 PCI_INTERRUPT_PIN_OFFSET = offsetof(PCI_CONFIG_HEADER, InterruptPin);

inline constexpr UINT16 PCI_COMMAND_IO = 0x1;
inline constexpr UINT16 PCI_COMMAND_MEMORY = 0x2;
inline constexpr UINT16 PCI_COMMAND_BUS_MASTER = 0x4;

inline constexpr UINT8 PCI_HEADER_MULTI_FUNCTION = 0x80;

// The low bits of a BAR describe it, and are no part of the address.
inline constexpr UINT32 PCI_BAR_IO = 0x1;
inline constexpr UINT32 PCI_BAR_64_BIT = 0x4;
inline constexpr UINT32 PCI_BAR_PREFETCHABLE = 0x8;
inline constexpr UINT32 PCI_BAR_IO_FLAGS = 0x3;
inline constexpr UINT32 PCI_BAR_MEMORY_FLAGS = 0xF;
