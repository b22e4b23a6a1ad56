// A driver that plays an operating system. On its first start it takes the machine over, moves the runtime services
// elsewhere, uses them there and resets. On its second it reports what was kept and switches the machine off.
#include <Library/DebugLib.h>
#include <Library/DriverEntryPoint.h>
#include <Library/UefiLib.h>
#include <Protocol/Smbios.h>

namespace {

constexpr EFI_GUID VENDOR = "3E9A61D4-85B2-4C07-A6F3-52D1C8E7049B"_guid;
constexpr UINT8 BREAKPOINT_INSTRUCTION = 0xCC;

// Free memory, which stands for the addresses that an operating system would map.
constexpr UINT64 NEW_HOME = 32_MiB;

EFI_MEMORY_DESCRIPTOR mRanges[16];

// Gives the ranges that stay in use, each with its new address.
std::span<EFI_MEMORY_DESCRIPTOR> ExitBootServices() {
  static UINT64 Map[1024];
  UINTN Size = sizeof(Map);
  UINTN Key = 0;
  UINTN Stride = 0;
  UINT32 Version = 0;
  ASSERT_EFI_ERROR(gBS->GetMemoryMap(&Size, reinterpret_cast<EFI_MEMORY_DESCRIPTOR*>(Map), &Key, &Stride, &Version));
  ASSERT_EFI_ERROR(gBS->ExitBootServices(gImageHandle, Key));

  UINTN Count = 0;
  for (UINTN Offset = 0, Next = NEW_HOME; Offset < Size; Offset += Stride) {
    auto Range = *PointerTo<EFI_MEMORY_DESCRIPTOR>(AddressOf(Map) + Offset);
    if ((Range.Attribute & EFI_MEMORY_RUNTIME) != 0) {
      Range.VirtualStart = std::exchange(Next, Next + PagesToSize(Range.NumberOfPages));
      mRanges[Count++] = Range;
    }
  }
  return {mRanges, Count};
}

void RunAsOperatingSystem() {
  const auto Ranges = ExitBootServices();
  ASSERT_EFI_ERROR(gRT->SetVirtualAddressMap(Ranges.size_bytes(), sizeof(Ranges[0]), 1, Ranges.data()));
  gRT = gST->RuntimeServices;
  for (const EFI_MEMORY_DESCRIPTOR& Range : Ranges) {
    CopyMem(PointerTo(Range.VirtualStart), PointerTo(Range.PhysicalStart), PagesToSize(Range.NumberOfPages));
    SetMem(PointerTo(Range.PhysicalStart), PagesToSize(Range.NumberOfPages), BREAKPOINT_INSTRUCTION);
  }

  EFI_TIME Time{};
  ASSERT_EFI_ERROR(gRT->GetTime(&Time, nullptr));
  DEBUG(ERRLVL_INFO, "Probe: %d-%d-%d at %d\n", Time.Year, Time.Month, Time.Day, Time.Hour);
  Time.Year = 2101;
  ASSERT_EFI_ERROR(gRT->SetTime(&Time));
  ASSERT_EFI_ERROR(VariableWrite(u"Probe", VENDOR, VARIABLE_NV_BS_RT, BytesOf("the operating system")));

  for (const EFI_MEMORY_DESCRIPTOR& Range : Ranges) {
    CopyMem(PointerTo(Range.PhysicalStart), PointerTo(Range.VirtualStart), PagesToSize(Range.NumberOfPages));
  }
  gRT->ResetSystem(EfiResetWarm, EFI_SUCCESS, 0, nullptr);
}

void ReportAndSwitchOff(const PoolBuffer& Value) {
  EFI_TIME Time{};
  ASSERT_EFI_ERROR(gRT->GetTime(&Time, nullptr));
  DEBUG(ERRLVL_INFO, "Probe: remembers %a in %d\n", Value.Text(), Time.Year);

  const auto* Smbios = LocateProtocol<EFI_SMBIOS_PROTOCOL>();
  EFI_SMBIOS_HANDLE Handle = SMBIOS_HANDLE_PI_RESERVED;
  const EFI_SMBIOS_TABLE_HEADER* Record = nullptr;
  ASSERT_EFI_ERROR(Smbios->GetNext(Smbios, &Handle, &SMBIOS_MEMORY_ARRAY_MAPPED_ADDRESS::Type, &Record, nullptr));
  DEBUG(ERRLVL_INFO, "Probe: last KiB is %d\n",
        SmbiosRecordAs<SMBIOS_MEMORY_ARRAY_MAPPED_ADDRESS>(Record)->EndingAddress);
  gRT->ResetSystem(EfiResetShutdown, EFI_SUCCESS, 0, nullptr);
}

EFI_STATUS Probe(EFI_HANDLE /*ImageHandle*/, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  if (const PoolBuffer Value = VariableRead(u"Probe", VENDOR)) {
    ReportAndSwitchOff(Value);
  } else {
    RunAsOperatingSystem();
  }
  return EFI_SUCCESS;
}

constexpr EFI_IMAGE_ENTRY_POINT CONSTRUCTORS[] = {BootServicesTableInit, RuntimeServicesTableInit};
constexpr DRIVER_IMAGE IMAGE{.Constructors = CONSTRUCTORS, .Entry = Probe};

}  // namespace

extern "C" EFI_STATUS RuntimeProbeEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  return DriverImageEntry(IMAGE, ImageHandle, SystemTable);
}
