// PCI configuration access through the address and data ports.

#include <Library/CpuLib.h>
#include <Library/DebugLib.h>
#include <Library/IoLib.h>
#include <Library/PciLib.h>

namespace {

constexpr UINTN PCI_ADDRESS_PORT = 0xCF8;
constexpr UINTN PCI_DATA_PORT = 0xCFC;
constexpr UINT32 PCI_ADDRESS_ENABLE = 0x8000'0000;
constexpr UINTN REACHABLE_ADDRESS_BITS = PciAddress(0xFF, 0x1F, 0x7, 0xFF);

// Selects a register for the length of an expression. Interrupts stay off and the address port gets its old value
// back, so accesses from an interrupt handler and from the code it interrupts cannot disturb each other.
class Selection {
 public:
  Selection(UINTN Address, UINTN Width) : DataPort{PCI_DATA_PORT + Address % 4} {
    const bool Valid = (Address & ~REACHABLE_ADDRESS_BITS) == 0 && Address % Width == 0;
    ASSERT(Valid || Width != sizeof(UINT8), "((Address) & (~0xffff0ff | (0))) == 0");
    ASSERT(Valid || Width != sizeof(UINT16), "((Address) & (~0xffff0ff | (1))) == 0");
    ASSERT(Valid || Width != sizeof(UINT32), "((Address) & (~0xffff0ff | (3))) == 0");
    PortWrite32(PCI_ADDRESS_PORT, PCI_ADDRESS_ENABLE | (Address >> 4 & 0x00FF'FF00) | (Address & 0xFC));
  }
  ~Selection() { PortWrite32(PCI_ADDRESS_PORT, Previous); }

  const UINTN DataPort;

 private:
  InterruptGuard NoInterrupts;
  UINT32 Previous = PortRead32(PCI_ADDRESS_PORT);
};

}  // namespace

UINT8 PciCf8ConfigRead8(UINTN Address) {
  return PortRead8(Selection{Address, sizeof(UINT8)}.DataPort);
}
UINT16 PciCf8ConfigRead16(UINTN Address) {
  return PortRead16(Selection{Address, sizeof(UINT16)}.DataPort);
}
UINT32 PciCf8ConfigRead32(UINTN Address) {
  return PortRead32(Selection{Address, sizeof(UINT32)}.DataPort);
}

UINT8 PciCf8ConfigWrite8(UINTN Address, UINT8 Value) {
  return PortWrite8(Selection{Address, sizeof(Value)}.DataPort, Value);
}

UINT16 PciCf8ConfigWrite16(UINTN Address, UINT16 Value) {
  return PortWrite16(Selection{Address, sizeof(Value)}.DataPort, Value);
}

UINT32 PciCf8ConfigWrite32(UINTN Address, UINT32 Value) {
  return PortWrite32(Selection{Address, sizeof(Value)}.DataPort, Value);
}

UINT8 PciCf8ConfigOr8(UINTN Address, UINT8 OrData) {
  return PortOr8(Selection{Address, sizeof(OrData)}.DataPort, OrData);
}

UINT16 PciCf8ConfigOr16(UINTN Address, UINT16 OrData) {
  return PortOr16(Selection{Address, sizeof(OrData)}.DataPort, OrData);
}

UINT32 PciCf8ConfigAndThenOr32(UINTN Address, UINT32 AndData, UINT32 OrData) {
  return PortAndThenOr32(Selection{Address, sizeof(OrData)}.DataPort, AndData, OrData);
}
