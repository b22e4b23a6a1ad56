#include "Support/PciConfigSpace.h"

#include "Host/Machine.h"

PciConfigSpace::PciConfigSpace() {
  Host::gMachine.AttachPorts(
      0xCF8, 1, [this](UINT16, UINTN) { return AddressRegister; },
      [this](UINT16, UINTN, UINT32 Value) { AddressRegister = Value; });
  Host::gMachine.AttachPorts(
      0xCFC, 4, [this](UINT16 Port, UINTN Width) { return Read(Selected(Port), Width); },
      [this](UINT16 Port, UINTN Width, UINT32 Value) { Write(Selected(Port), Width, Value); });
}

UINT32 PciConfigSpace::Read(UINTN Address, UINTN Width) {
  UINT32 Value = 0;
  while (Width-- > 0) {
    Value = Value << 8 | Registers[Address + Width];
  }
  return Value;
}

void PciConfigSpace::Write(UINTN Address, UINTN Width, UINT32 Value) {
  if (Limits.contains(Address)) {
    Value &= Limits[Address];
  }
  for (UINTN Index = 0; Index < Width; ++Index) {
    Registers[Address + Index] = static_cast<UINT8>(Value >> (8 * Index));
  }
}

UINTN PciConfigSpace::Selected(UINT16 DataPort) const {
  return (AddressRegister & 0xFFFF00) << 4 | (AddressRegister & 0xFC) | (DataPort & 3);
}
