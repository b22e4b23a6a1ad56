// PCI configuration space behind ports 0xCF8 and 0xCFC, as plain memory that starts out zero.
#pragma once

#include <Base.h>

#include <map>

class PciConfigSpace {
 public:
  PciConfigSpace();
  PciConfigSpace(const PciConfigSpace&) = delete;

  // Addresses are those of PciAddress.
  UINT32 Read(UINTN Address, UINTN Width);
  void Write(UINTN Address, UINTN Width, UINT32 Value);

  // From now on only these bits of the 32-bit register can be set, as in a BAR.
  void LimitBits(UINTN Address, UINT32 Bits) { Limits[Address] = Bits; }

 private:
  UINTN Selected(UINT16 DataPort) const;

  UINT32 AddressRegister = 0;
  std::map<UINTN, UINT8> Registers;
  std::map<UINTN, UINT32> Limits;
};
