// PCI configuration space through ports 0xCF8 and 0xCFC, which reach the first 256 registers of a function.
// Whatever writes returns the value written.
#pragma once

#include <Base.h>

constexpr UINTN PciAddress(UINTN Bus, UINTN Device, UINTN Function, UINTN Register) {
  return Bus << 20 | Device << 15 | Function << 12 | Register;
}

UINT8 PciCf8ConfigRead8(UINTN Address);
UINT16 PciCf8ConfigRead16(UINTN Address);
UINT32 PciCf8ConfigRead32(UINTN Address);
UINT8 PciCf8ConfigWrite8(UINTN Address, UINT8 Value);
UINT16 PciCf8ConfigWrite16(UINTN Address, UINT16 Value);
UINT32 PciCf8ConfigWrite32(UINTN Address, UINT32 Value);
UINT8 PciCf8ConfigOr8(UINTN Address, UINT8 OrData);
UINT16 PciCf8ConfigOr16(UINTN Address, UINT16 OrData);
UINT32 PciCf8ConfigAndThenOr32(UINTN Address, UINT32 AndData, UINT32 OrData);

// The names that the rest of the firmware uses, so that only this header knows the access mechanism.
inline UINT8 PciConfigRead8(UINTN Address) {
  return PciCf8ConfigRead8(Address);
}
inline UINT16 PciConfigRead16(UINTN Address) {
  return PciCf8ConfigRead16(Address);
}
inline UINT32 PciConfigRead32(UINTN Address) {
  return PciCf8ConfigRead32(Address);
}
inline UINT8 PciConfigWrite8(UINTN Address, UINT8 Value) {
  return PciCf8ConfigWrite8(Address, Value);
}
inline UINT16 PciConfigWrite16(UINTN Address, UINT16 Value) {
  return PciCf8ConfigWrite16(Address, Value);
}
inline UINT32 PciConfigWrite32(UINTN Address, UINT32 Value) {
  return PciCf8ConfigWrite32(Address, Value);
}
inline UINT8 PciConfigOr8(UINTN Address, UINT8 OrData) {
  return PciCf8ConfigOr8(Address, OrData);
}
inline UINT16 PciConfigOr16(UINTN Address, UINT16 OrData) {
  return PciCf8ConfigOr16(Address, OrData);
}
inline UINT32 PciConfigAndThenOr32(UINTN Address, UINT32 AndData, UINT32 OrData) {
  return PciCf8ConfigAndThenOr32(Address, AndData, OrData);
}
