// The small driver-side libraries: an image's entry, pool, settings, status codes, the timer, sections, languages.
#include <IndustryStandard/Piix4.h>
#include <Library/DriverEntryPoint.h>
#include <Library/DxePcdLib.h>
#include <Library/DxeServicesLib.h>
#include <Library/DxeStatusCodeLib.h>
#include <Library/TimerLib.h>
#include <Library/UefiLib.h>
#include <Protocol/FirmwareVolume2.h>
#include <Protocol/LoadedImage.h>

#include "Host/Machine.h"
#include "Support/Assertions.h"
#include "Support/HostPlatform.h"
#include "Support/HostVolume.h"
#include "Support/PciConfigSpace.h"

namespace {

using DriverLibraries = PlatformTest;

constexpr EFI_GUID SOME_GUID = "5A1B7C52-6E0D-4B7F-9C34-0D2E8F61A7B3"_guid;

std::string mCalls;
EFI_STATUS mEntryStatus = EFI_SUCCESS;

template <char Mark, typename... Arguments>
EFI_STATUS Note(Arguments... /*Ignored*/) {
  mCalls += Mark;
  return Mark == 'e' ? mEntryStatus : EFI_SUCCESS;
}

constexpr EFI_IMAGE_ENTRY_POINT CONSTRUCTORS[] = {Note<'1'>, Note<'2'>};
constexpr EFI_IMAGE_ENTRY_POINT DESTRUCTORS[] = {Note<'d'>};
constexpr UNLOAD_HANDLER UNLOAD_HANDLERS[] = {Note<'u'>};
constexpr DRIVER_IMAGE IMAGE{SOME_GUID, CONSTRUCTORS, Note<'e'>, UNLOAD_HANDLERS, DESTRUCTORS};

TEST_F(DriverLibraries, AnImageRunsItsRoutinesInOrder) {
  PcdRequiredSystemTableRevision = gST->Hdr.Revision + 1;
  EXPECT_EQ(DriverImageEntry(IMAGE, gImageHandle, gST), EFI_INCOMPATIBLE_VERSION);
  EXPECT_EQ(mCalls, "");

  PcdRequiredSystemTableRevision = gST->Hdr.Revision;
  EXPECT_SUCCESS(DriverImageEntry(IMAGE, gImageHandle, gST));
  EXPECT_EQ(mCalls, "12e");
  EXPECT_SUCCESS(ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(gImageHandle)->Unload(gImageHandle));
  EXPECT_EQ(std::exchange(mCalls, ""), "12eud");

  mEntryStatus = EFI_DEVICE_ERROR;
  EXPECT_EQ(DriverImageEntry(IMAGE, gImageHandle, gST), EFI_DEVICE_ERROR);
  EXPECT_EQ(mCalls, "12ed");
}

TEST_F(DriverLibraries, ReallocationKeepsTheContentsOrTheOldBlock) {
  void* Block = PoolAllocateCopy(4, "abcd");
  FailPoolAllocations(0, 1);
  EXPECT_EQ(PoolReallocate(4, 8, Block), nullptr);

  const UINTN Before = LivePoolBlocks();
  Block = PoolReallocate(4, 8, Block);
  EXPECT_EQ(DiffMem(Block, "abcd\0\0\0", 8), 0);
  Block = PoolReallocate(8, 2, Block);
  EXPECT_EQ(DiffMem(Block, "ab", 2), 0);
  EXPECT_EQ(LivePoolBlocks(), Before);

  EXPECT_ASSERTS(PoolAllocateCopy(1, nullptr), "Buffer != ((void *) 0)");
  EXPECT_ASSERTS(PoolFree(nullptr), "!EFI_ERROR (Status)");
  EXPECT_ASSERTS(PagesFree(Block, 0), "Pages != 0");
}

TEST_F(DriverLibraries, SettingsKeepTheirValuesAndARefusedWriteAsserts) {
  EXPECT_EQ(PcdTokenGet16(PcdBootTimeout), 0);
  EXPECT_EQ(PcdTokenSet16(PcdBootTimeout, 300), 300);
  EXPECT_EQ(PcdTokenSetBool(PcdMemoryTestPending, 2), 2);
  EXPECT_EQ(PcdTokenGet16(PcdBootTimeout), 300);
  EXPECT_EQ(PcdTokenGetBool(PcdMemoryTestPending), 2);
  EXPECT_EQ(PcdTokenGet16(PcdPlatformToken2), 0);
  EXPECT_ASSERTS(PcdTokenSet64(PcdBootTimeout, 1), "!EFI_ERROR (Status)");
}

TEST_F(DriverLibraries, StatusCodesNeedTheirKindEnabledAndAListener) {
  DriverImageEntry(IMAGE, gImageHandle, gST);
  const auto* Listener = LocateProtocol<EFI_STATUS_CODE_PROTOCOL>();
  RemoveProtocol<EFI_STATUS_CODE_PROTOCOL>();
  EXPECT_EQ(StatusCodeReport(EFI_PROGRESS_CODE, 1), EFI_UNSUPPORTED);

  InstallOnNewHandle(Listener);
  PcdStatusCodeKindMask = REPORT_ERROR_CODES;
  EXPECT_EQ(StatusCodeReport(EFI_PROGRESS_CODE, 2), EFI_UNSUPPORTED);
  EXPECT_SUCCESS(StatusCodeReport(EFI_ERROR_CODE | EFI_ERROR_MINOR, 3));
  ASSERT_EQ(gStatusCodes.size(), 1U);
  EXPECT_EQ(gStatusCodes[0].Value, 3U);
  EXPECT_EQ(gStatusCodes[0].CallerId, SOME_GUID);
}

TEST_F(DriverLibraries, TheTimerIsSwitchedOnOnceAndReadWhereTheChipsetHasIt) {
  PciConfigSpace Pci;
  Pci.Write(0xB040, 4, 0x1234'FF01);
  AcpiTimerInit(gImageHandle, gST);
  EXPECT_EQ(Pci.Read(0xB040, 4), 0x1234'B001U);
  EXPECT_EQ(Pci.Read(0xB080, 1), 1U);

  Pci.Write(0xB040, 4, 0x601);
  AcpiTimerInit(gImageHandle, gST);
  Host::gMachine.AttachPorts(0x608, 4, [](UINT16, UINTN) { return 0xABCDEF; }, {});
  EXPECT_EQ(PerformanceCounterGet(), 0xABCDEFU);
}

TEST_F(DriverLibraries, ASectionComesFromTheOwnVolumeOrElseFromAnother) {
  static constexpr EFI_FIRMWARE_VOLUME2_PROTOCOL OTHER_VOLUME{
      .ReadSection = [](auto*, auto*, UINT8 Type, UINTN, void**, UINTN* Size, UINT32*) {
        *Size = 77;
        return Type == EFI_SECTION_RAW ? EFI_SUCCESS : EFI_DEVICE_ERROR;
      }};
  InstallOnNewHandle(&OTHER_VOLUME);
  AddVolumeFile(SOME_GUID, EFI_FV_FILETYPE_APPLICATION, EFI_SECTION_PE32, BytesOf("code"));

  void* Section = nullptr;
  UINTN Size = 0;
  ASSERT_SUCCESS(AnyFvSectionRead(&SOME_GUID, EFI_SECTION_TE, 0, &Section, &Size));
  EXPECT_STREQ(static_cast<char*>(Section), "code");
  ASSERT_SUCCESS(AnyFvSectionRead(&SOME_GUID, EFI_SECTION_RAW, 0, &Section, &Size));
  EXPECT_EQ(Size, 77U);
  EXPECT_EQ(AnyFvSectionRead(&SOME_GUID, EFI_SECTION_PE32, 1, &Section, &Size), EFI_NOT_FOUND);
}

TEST_F(DriverLibraries, TheFirstCandidateWithASupportedLanguageWins) {
  const auto Best = [](const char* Supported, bool Iso639, std::initializer_list<const char*> Candidates) {
    const PoolAsciiString Match = LanguageBestMatch(Supported, Iso639, Candidates);
    return std::string{Match ? Match.get() : "none"};
  };
  const char* Tags = "en;fr;en-US;fr-FR";
  EXPECT_EQ(Best(Tags, false, {"fr-FR"}), "fr-FR");
  EXPECT_EQ(Best(Tags, false, {"", "de-DE", "en-US", "fr"}), "en-US");
  EXPECT_EQ(Best(Tags, false, {"en-GB-x"}), "en");
  EXPECT_EQ(Best(Tags, false, {"de;fr"}), "none");
  EXPECT_EQ(Best(Tags, false, {nullptr, "fr"}), "none");
  EXPECT_EQ(Best(";;fr-FR;en-US", false, {"en"}), "en-US");
  EXPECT_EQ(Best("engfra", true, {"gfr", "fr"}), "fra");
  EXPECT_EQ(Best("engfra", true, {"french", "english"}), "eng");
}

TEST_F(DriverLibraries, AVariableCanBeReadAsAStringWhateverItHolds) {
  PoolBuffer Value{1};
  EXPECT_EQ(GlobalVariableReadAlloc(PLATFORM_LANG_VARIABLE, &Value), EFI_NOT_FOUND);
  EXPECT_FALSE(Value);

  GlobalVariableWrite(PLATFORM_LANG_VARIABLE, VARIABLE_NV_BS_RT, BytesAt("abc", 3));
  ASSERT_SUCCESS(GlobalVariableReadAlloc(PLATFORM_LANG_VARIABLE, &Value));
  EXPECT_EQ(Value.Size(), 3U);
  EXPECT_STREQ(Value.Text(), "abc");
  EXPECT_EQ(StrLen(Value.Text<CHAR16>()), 2U);
  EXPECT_EQ(Value.As<UINT32>(), nullptr);

  // Without pool for its copy, the read fails and leaves nothing behind.
  const UINTN Before = LivePoolBlocks();
  FailPoolAllocations();
  EXPECT_EQ(GlobalVariableReadAlloc(PLATFORM_LANG_VARIABLE, &Value), EFI_OUT_OF_RESOURCES);
  FailPoolAllocations(0, 0);
  EXPECT_FALSE(Value);
  EXPECT_LE(LivePoolBlocks(), Before);
}

TEST_F(DriverLibraries, NotificationsRunAtOnceAndForEveryInstallation) {
  int Calls = 0;
  const auto Count = [](EFI_EVENT, void* Counter) { ++*static_cast<int*>(Counter); };
  void* Registration = nullptr;
  const OwnedEvent OnInstall{ProtocolNotifyEventCreate(&SOME_GUID, TPL_CALLBACK, Count, &Calls, &Registration)};
  EXPECT_EQ(Calls, 1);

  EFI_HANDLE Handle = nullptr;
  {
    const TplGuard Guard{TPL_CALLBACK};
    gBS->InstallProtocolInterface(&Handle, &SOME_GUID, EFI_NATIVE_INTERFACE, &Calls);
    EXPECT_EQ(CurrentTplGet(), TPL_CALLBACK);
    EXPECT_EQ(Calls, 1);
  }
  EXPECT_EQ(Calls, 2);
  EXPECT_EQ(NextNotifiedHandle(Registration), Handle);
  EXPECT_EQ(NextNotifiedHandle(Registration), nullptr);

  OwnedEvent OnReady;
  ASSERT_SUCCESS(ReadyToBootEventCreateEx(TPL_CALLBACK, Count, &Calls, OutPtr{OnReady}));
  ReadyToBootSignal();
  EXPECT_EQ(Calls, 3);

  gST->Hdr.Revision = 0x1FFFF;
  EXPECT_ASSERTS(ReadyToBootSignal(), "EFI1.1 can't support ReadyToBootEvent!");
}

}  // namespace
