// The performance record as an operating system finds it. This program has a performance log that keeps entries.

#include <IndustryStandard/Piix4.h>
#include <Library/ByteReader.h>
#include <Library/EventLib.h>
#include <Library/GenericBdsLib/Performance.h>
#include <Library/PerformanceLib.h>
#include <Library/TimerLib.h>
#include <Protocol/DriverBinding.h>

#include "Support/BootTest.h"
#include "Support/LegacyBios.h"
#include "Support/PciConfigSpace.h"
#include "Support/TestImage.h"

namespace {

struct MEASUREMENT {
  const void* Handle;
  const CHAR8* Token;
  UINT64 Start;
  UINT64 End;
};

std::vector<MEASUREMENT> mLog;

}  // namespace

EFI_STATUS PerfMeasureStart(const void*, const CHAR8*, const CHAR8*, UINT64) {
  return EFI_SUCCESS;
}

EFI_STATUS PerfMeasureEnd(const void*, const CHAR8*, const CHAR8*, UINT64) {
  return EFI_SUCCESS;
}

UINTN PerfMeasurementGet(UINTN Key, const void** Handle, const CHAR8** Token, const CHAR8**, UINT64* Start,
                         UINT64* End) {
  if (Key == mLog.size()) {
    return 0;
  }
  std::tie(*Handle, *Token, *Start, *End) = std::tie(mLog[Key].Handle, mLog[Key].Token, mLog[Key].Start, mLog[Key].End);
  return Key + 1;
}

namespace {

using testing::ElementsAre;
using testing::Pair;

constexpr UINT64 MILLISECOND = 3579;

class Performance : public BootTest {
 protected:
  Performance() {
    AcpiTimerInit(gImageHandle, gST);
    AddLoadFile(PciPath(3), Image("Loader"));
  }

  static Bytes Area() {
    const UINT64 Address = ReadAt<UINT64>(Stored(PERF_DATA_ADDRESS_VARIABLE, PERF_DATA_VENDOR_GUID)).value_or(0);
    return BytesAt(PointerTo(Address), Address == 0 ? 0 : 16_KiB);
  }

  std::vector<std::pair<std::string, UINT32>> RecordsAfterABoot() {
    PcdPerfFeatureMask = PERF_FEATURE_MEASURE;
    EXPECT_SUCCESS(BootPath(PciPath(3)));
    std::vector<std::pair<std::string, UINT32>> Records;
    for (UINTN Offset = 1648; Records.size() < ReadAt<UINT32>(Area(), 1640); Offset += 32) {
      Records.emplace_back(reinterpret_cast<const CHAR8*>(&Area()[Offset]), *ReadAt<UINT32>(Area(), Offset + 28));
    }
    return Records;
  }

  static EFI_HANDLE LoadImageBuiltAs(std::string_view DebugPath) {
    TestImage File;
    std::ranges::fill(std::ranges::copy(DebugPath, File.DebugPath).out, std::end(File.DebugPath), 0);
    ByteVector Pe = File.Pe();
    EFI_HANDLE Handle = nullptr;
    EXPECT_SUCCESS(gBS->LoadImage(false, gImageHandle, nullptr, Pe.data(), Pe.size(), &Handle));
    return Handle;
  }

  PciConfigSpace Chipset;
};

TEST_F(Performance, TheAreaIsReservedOnceAndOnlyWhileMeasuring) {
  EXPECT_SUCCESS(BootPath(PciPath(3)));
  EXPECT_TRUE(Area().empty());

  Host::gMachine.AttachPorts(PcdPmIoBase + ACPI_PM_TIMER, 4, [](UINT16, UINTN) { return 0x12'3456; }, {});
  EXPECT_THAT(RecordsAfterABoot(), ElementsAre());
  const Bytes First = Area();
  EXPECT_THAT(ToVector(First.first(1624)), testing::Each(0));
  EXPECT_EQ(ReadAt<UINT64>(First, 1624), MILLISECOND);
  EXPECT_EQ(ReadAt<UINT64>(First, 1632), 0x12'3456U);
  EXPECT_EQ(ReadAt<UINT32>(First, 1644), 0x6672'6550U);

  mLog.assign(461, {nullptr, "Step", 1, MILLISECOND});
  EXPECT_EQ(RecordsAfterABoot().size(), 460U);
  EXPECT_EQ(Area().data(), First.data());
}

TEST_F(Performance, EachHandleGetsOneRecordAndSoDoesEveryOtherMeasurement) {
  EFI_HANDLE Driver = LoadImageBuiltAs("c:\\v1.0\\out\\Disk.x.dll");
  EFI_HANDLE LongName = LoadImageBuiltAs("a.b\\abcdefghijklmnopqrstuvwxyz0");
  EFI_DRIVER_BINDING_PROTOCOL Binding{};
  Binding.ImageHandle = Driver;
  EFI_HANDLE Bound = nullptr;
  InstallProtocols(Bound, &Binding);
  mLog = {
      {nullptr, "A token that is too long for its field", 100, 100 + 9 * MILLISECOND},
      {Driver, "Start", 1, 3 * MILLISECOND / 2 + 1},
      {Driver, "Stop", 100, 100 + MILLISECOND / 2},
      {Driver, "Running", 100, 0},
      {LongName, "Start", 100, 100 + 3 * MILLISECOND},
      {Bound, "Start", 100, 100 + 4 * MILLISECOND},
      {DeviceAt(PciPath(4)), "Start", 100, 100 + 5 * MILLISECOND},
      {gImageHandle, "Too short", 100, 101},
      {&Binding, "No handle", 100, 101},
      {nullptr, "Running", 100, 0},
  };
  EXPECT_THAT(RecordsAfterABoot(),
              ElementsAre(Pair("Disk.x", 2), Pair("abcdefghijklmnopqrstuvwxyz", 3), Pair("Disk.x", 4), Pair(" ", 5),
                          Pair("A token that is too long fo", 9), Pair("No handle", 0)));
}

TEST_F(Performance, ALegacyBootWritesTheRecordWhenTheBiosTakesOver) {
  const LegacyBios Bios;
  LocateProtocol<LEGACY_BIOS_SERVICES_PROTOCOL>()->BootLegacyDevice = [](auto...) {
    OwnedEvent Event;
    LegacyBootEventCreate(TPL_CALLBACK, EventNotifyNone, nullptr, OutPtr{Event});
    return gBS->SignalEvent(Event.get());
  };
  PcdPerfFeatureMask = PERF_FEATURE_MEASURE;
  EXPECT_SUCCESS(BootPath(BBS_BBS_DEVICE_PATH{}));
  EXPECT_EQ(ReadAt<UINT32>(Area(), 1644), PERF_DATA_HEADER::SIGNATURE);
}

}  // namespace
