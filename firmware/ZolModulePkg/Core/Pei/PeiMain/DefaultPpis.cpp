// The defaults touch no hardware: a transfer is not available yet, a single read gives zero, and a write is lost.
#include "Pei/PeiMain/DefaultPpis.h"

namespace Ostrel {
namespace {

// Each takes its parameters from the type of the pointer that it is assigned to.

template <typename... Parameters>
EFI_STATUS NotAvailableYet(Parameters...) {
  return EFI_NOT_AVAILABLE_YET;
}

template <typename Value, typename... Parameters>
Value ReadZero(Parameters...) {
  return 0;
}

template <typename... Parameters>
void WriteNothing(Parameters...) {}

constexpr EFI_PEI_CPU_IO_TRANSFER DefaultCpuIoMemRead = NotAvailableYet;
constexpr EFI_PEI_CPU_IO_TRANSFER DefaultCpuIoMemWrite = NotAvailableYet;
constexpr EFI_PEI_CPU_IO_TRANSFER DefaultCpuIoIoRead = NotAvailableYet;
constexpr EFI_PEI_CPU_IO_TRANSFER DefaultCpuIoIoWrite = NotAvailableYet;

constexpr EFI_PEI_CPU_IO_READ<UINT8> DefaultCpuIoIoRead8 = ReadZero;
constexpr EFI_PEI_CPU_IO_READ<UINT16> DefaultCpuIoIoRead16 = ReadZero;
constexpr EFI_PEI_CPU_IO_READ<UINT32> DefaultCpuIoIoRead32 = ReadZero;
constexpr EFI_PEI_CPU_IO_READ<UINT64> DefaultCpuIoIoRead64 = ReadZero;
constexpr EFI_PEI_CPU_IO_WRITE<UINT8> DefaultCpuIoIoWrite8 = WriteNothing;
constexpr EFI_PEI_CPU_IO_WRITE<UINT16> DefaultCpuIoIoWrite16 = WriteNothing;
constexpr EFI_PEI_CPU_IO_WRITE<UINT32> DefaultCpuIoIoWrite32 = WriteNothing;
constexpr EFI_PEI_CPU_IO_WRITE<UINT64> DefaultCpuIoIoWrite64 = WriteNothing;

constexpr EFI_PEI_CPU_IO_READ<UINT8> DefaultCpuIoMemRead8 = ReadZero;
constexpr EFI_PEI_CPU_IO_READ<UINT16> DefaultCpuIoMemRead16 = ReadZero;
constexpr EFI_PEI_CPU_IO_READ<UINT32> DefaultCpuIoMemRead32 = ReadZero;
constexpr EFI_PEI_CPU_IO_READ<UINT64> DefaultCpuIoMemRead64 = ReadZero;
constexpr EFI_PEI_CPU_IO_WRITE<UINT8> DefaultCpuIoMemWrite8 = WriteNothing;
constexpr EFI_PEI_CPU_IO_WRITE<UINT16> DefaultCpuIoMemWrite16 = WriteNothing;
constexpr EFI_PEI_CPU_IO_WRITE<UINT32> DefaultCpuIoMemWrite32 = WriteNothing;
constexpr EFI_PEI_CPU_IO_WRITE<UINT64> DefaultCpuIoMemWrite64 = WriteNothing;

constexpr decltype(EFI_PEI_PCI_CFG2_PPI::Read) DefaultPciCfgRead = NotAvailableYet;
constexpr decltype(EFI_PEI_PCI_CFG2_PPI::Write) DefaultPciCfgWrite = NotAvailableYet;
constexpr decltype(EFI_PEI_PCI_CFG2_PPI::Modify) DefaultPciCfgModify = NotAvailableYet;

}  // namespace

constinit const EFI_PEI_CPU_IO_PPI DEFAULT_CPU_IO{
    .Mem = {DefaultCpuIoMemRead, DefaultCpuIoMemWrite},
    .Io = {DefaultCpuIoIoRead, DefaultCpuIoIoWrite},
    .IoRead8 = DefaultCpuIoIoRead8,
    .IoRead16 = DefaultCpuIoIoRead16,
    .IoRead32 = DefaultCpuIoIoRead32,
    .IoRead64 = DefaultCpuIoIoRead64,
    .IoWrite8 = DefaultCpuIoIoWrite8,
    .IoWrite16 = DefaultCpuIoIoWrite16,
    .IoWrite32 = DefaultCpuIoIoWrite32,
    .IoWrite64 = DefaultCpuIoIoWrite64,
    .MemRead8 = DefaultCpuIoMemRead8,
    .MemRead16 = DefaultCpuIoMemRead16,
    .MemRead32 = DefaultCpuIoMemRead32,
    .MemRead64 = DefaultCpuIoMemRead64,
    .MemWrite8 = DefaultCpuIoMemWrite8,
    .MemWrite16 = DefaultCpuIoMemWrite16,
    .MemWrite32 = DefaultCpuIoMemWrite32,
    .MemWrite64 = DefaultCpuIoMemWrite64,
};

constinit const EFI_PEI_PCI_CFG2_PPI DEFAULT_PCI_CFG{
    .Read = DefaultPciCfgRead, .Write = DefaultPciCfgWrite, .Modify = DefaultPciCfgModify, .Segment = 0};

}  // namespace Ostrel
