// Halvane starts from a disk with an NvVars file, goes through its boot options, and a user works the setup pages over
// the serial port. Whatever the file holds, the front page appears. The disk has room for little more than the file, so
// that a larger save goes to a second disk, which holds a file of its own.
//
// The first piece of an input is the keys. Each further one is a variable: its place in the table below, its attributes
// and its value. A piece that names no place goes into the file as it is.
#include <Library/ByteReader.h>
#include <Protocol/Bds.h>

#include "Fuzz.h"
#include "GenericBdsLib/ShortForm.h"
#include "Halvane/BdsEntry.h"
#include "Hii/Hii.h"
#include "Keys.h"
#include "LorimelDxe/Browser/Driver.h"
#include "MemoryTest/MemoryTest.h"
#include "Support/BootTest.h"
#include "Support/Chipset.h"
#include "Support/StorageTest.h"

namespace {

using Fuzz::Blob;

struct VARIABLE {
  std::u16string_view Name;
  EFI_GUID Vendor = EFI_GLOBAL_VARIABLE_GUID;
};

constexpr VARIABLE VARIABLES[] = {
    {BOOT_ORDER_VARIABLE},
    {u"Boot0000"},
    {u"Boot0001"},
    {u"BootFFFF"},
    {BOOT_NEXT_VARIABLE},
    {BOOT_CURRENT_VARIABLE},
    {DRIVER_ORDER_VARIABLE},
    {u"Driver0000"},
    {u"Key0000"},
    {u"Timeout"},
    {CON_IN_VARIABLE},
    {CON_OUT_VARIABLE},
    {ERR_OUT_VARIABLE},
    {CON_IN_DEV_VARIABLE},
    {CON_OUT_DEV_VARIABLE},
    {ERR_OUT_DEV_VARIABLE},
    {LANG_VARIABLE},
    {LANG_CODES_VARIABLE},
    {PLATFORM_LANG_VARIABLE},
    {PLATFORM_LANG_CODES_VARIABLE},
    {OS_INDICATIONS_VARIABLE},
    {HDDP_CACHE, HDDP_VENDOR_GUID},
    {u"LastEnumLang", "0E8C545B-A2EE-470D-8E26-BDA1A13C0AA3"_guid},
    {u"NvVars", EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid},
};

constexpr UINT32 NV_BS = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;

// What the first disk has room for, besides the files of the boot options.
constexpr UINTN ROOM = 2048;

Blob Piece(std::u16string_view Name, Bytes Value, UINT8 Attributes = VARIABLE_NV_BS_RT) {
  const auto Place = static_cast<UINT8>(std::ranges::find(VARIABLES, Name, &VARIABLE::Name) - VARIABLES);
  return Fuzz::Concatenated({Blob{Place, Attributes}, Value});
}

Blob RecordOf(const Blob& Piece) {
  ByteReader Reader{Piece};
  const UINT8 Place = Reader.Read<UINT8>();
  const UINT32 Attributes = Reader.Read<UINT8>();
  if (Reader.Overran() || Place >= std::size(VARIABLES)) {
    return ToVector(Reader.Rest());
  }
  const Blob Name = TextBytes(VARIABLES[Place].Name.data());
  return Fuzz::Concatenated({BytesOf(static_cast<UINT32>(Name.size())), Name, BytesOf(VARIABLES[Place].Vendor),
                             BytesOf(Attributes), BytesOf(static_cast<UINT32>(Reader.Remaining())), Reader.Rest()});
}

class Machine : public ChipsetTest {
 public:
  Machine() {
    EXPECT_SUCCESS(Hii::Install());
    EXPECT_SUCCESS(MemoryTest::Install());
    EXPECT_SUCCESS(Storage::Install());
    EXPECT_SUCCESS(DriverImageEntry(Lorimel::gLorimelImage, gImageHandle, gST));
    EXPECT_SUCCESS(DriverImageEntry(Halvane::gHalvaneImage, gImageHandle, gST));
    Disk.Connect();
    Install(u"fails.efi", EFI_ABORTED);
    Install(u"returns.efi", EFI_SUCCESS);
    EXPECT_SUCCESS(WriteFile(Disk.FileSystem(), u"FILLER", std::string(FreeSpace(Disk.FileSystem()) - ROOM, 'x')));
    Second.Connect();
    const Blob Kept = RecordOf(Piece(u"Timeout", Blob{5, 0}));
    EXPECT_SUCCESS(WriteFile(Second.FileSystem(), u"NvVars", {Kept.begin(), Kept.end()}));
    UsedBlocks = Disk.Image.Read(0, 64_KiB);
    SecondUsedBlocks = Second.Image.Read(0, 64_KiB);
  }

  void Start(Bytes File, Bytes Keys) {
    // The disks are no part of the snapshot.
    Disk.Image.Write(0, UsedBlocks);
    Second.Image.Write(0, SecondUsedBlocks);
    // A file that does not fit is left out.
    const EFI_STATUS Written = WriteFile(Disk.FileSystem(), u"NvVars", {File.begin(), File.end()});
    EXPECT_TRUE(Written == EFI_SUCCESS || Written == EFI_VOLUME_FULL) << Written;
    Strokes = Fuzz::StrokesOf(Keys);
    gOnIdle = [this] { PlayUser(); };
    gOnReset = Host::Stop;
    Host::RunUntilStop([] {
      auto* Bds = LocateProtocol<EFI_BDS_ARCH_PROTOCOL>();
      Bds->Entry(Bds);
    });
  }

 private:
  // The boot has reached the front page by then, and a keyboard that is listened to has been read.
  static constexpr UINT64 PATIENCE = TIMER_SECOND / 2;

  static UINT64 FreeSpace(EFI_HANDLE Volume) {
    FilePtr Root;
    EXPECT_SUCCESS(FileOpenOnVolume(Volume, u"\\", EFI_FILE_MODE_READ, Root));
    PoolBuffer Info;
    EXPECT_SUCCESS(Info.Fill(
        [&](UINTN* Size, void* Data) { return Root->GetInfo(Root.get(), &EFI_FILE_SYSTEM_INFO::Guid, Size, Data); }));
    return ReadAt<UINT64>(Info.View(), offsetof(EFI_FILE_SYSTEM_INFO, FreeSpace)).value_or(0);
  }

  void Install(const CHAR16* Name, EFI_STATUS Result) const {
    const Blob Image = NativeImage([Result](EFI_HANDLE) { return Result; });
    EXPECT_SUCCESS(WriteFile(Disk.FileSystem(), Name, {Image.begin(), Image.end()}));
  }

  void PlayUser() {
    if (VirtualTime() < PATIENCE) {
      return;
    }
    if (Typed == 0) {
      EXPECT_THAT(SerialOutput, testing::HasSubstr("Continue"));
    }
    if (SerialInput.empty() && Typed < Strokes.size()) {
      TypeOnSerial(Strokes[Typed++].OnTerminal);
      LastStroke = VirtualTime();
    } else if (SerialInput.empty() || VirtualTime() > LastStroke + PATIENCE) {
      Host::Stop();
    }
  }

  RamDisk Disk{DiskImage::Fat({{"EFI/BOOT/notes.txt", "text"}})};
  RamDisk Second{DiskImage::Fat()};
  std::string UsedBlocks;
  std::string SecondUsedBlocks;
  std::vector<Fuzz::STROKE> Strokes;
  UINTN Typed = 0;
  UINT64 LastStroke = 0;
};

Machine* mMachine;

constexpr std::string_view VISITS[] = {
    "vEvE",                             // Change the language.
    "vvEE",                             // Boot an option.
    "vvvEXE",                           // See the devices, and continue.
    "vvvvEEvEEvvEEffff99EvvE",          // Add a boot option,
    "vvvvEEvvE ^^E",                    // delete one,
    "vvvvEEvvvEE-EvE",                  // and move one.
    "vvvvEvEvEvEEvvEEffff99Evv vE",     // The same
    "vvvvEvEvvE vE",                    // with
    "vvvvEvEvvvEEEvE",                  // drivers.
    "vvvvEvvEvE ^^E",                   // Choose the input consoles,
    "vvvvEvvEvvvE ^^E",                 // the error consoles,
    "vvvvEvvEvvvvEEEvE",                // the text mode,
    "vvvvEvvEvvvvvEvEEvEvvvvEvEvvEXE",  // and a port's settings.
    "vvvvEvvvEEvvE",                    // Boot from a file.
    "vvvvEvvvvEE^EvE",                  // Set the next boot,
    "vvvvEvvvvvEE9EvEXE",               // and the time-out.
};

}  // namespace

void Fuzz::Prepare() {
  mMachine = &Start<Machine>();
}

std::vector<Blob> Fuzz::Seeds() {
  const TestPath Disk = PciPath(1, 1) / ATAPI_DEVICE_PATH{};
  const Blob Terminal = ToVector(DevicePathBytes(TERMINAL_PATH.Get()));
  const Blob Both = Instances({TestPath::Of(KEYBOARD_PATH.Get()), TestPath::Of(TERMINAL_PATH.Get())}).Value();
  const Blob Failing = OptionValue(u"A", (Disk / FileNode(u"fails.efi")).Value(), LOAD_OPTION_ACTIVE, BytesOf(u"x"));
  const Blob Returning = OptionValue(u"B", (Disk / FileNode(u"returns.efi")).Value());
  const Blob Options = Joined({Piece(BOOT_ORDER_VARIABLE, Blob{0, 0, 1, 0}), Piece(u"Boot0000", Failing),
                               Piece(u"Boot0001", Returning), Piece(BOOT_NEXT_VARIABLE, Blob{0, 0}),
                               Piece(DRIVER_ORDER_VARIABLE, Blob{0, 0}), Piece(u"Driver0000", Returning)});
  const Blob Settings[] = {
      Joined({Piece(CON_IN_VARIABLE, Both), Piece(CON_OUT_VARIABLE, Terminal), Piece(ERR_OUT_VARIABLE, Terminal)}),
      Joined({Piece(PLATFORM_LANG_VARIABLE, TextBytes("fr-FR")), Piece(LANG_VARIABLE, TextBytes("fra")),
              Piece(OS_INDICATIONS_VARIABLE, BytesOf(UINT64{1})), Piece({}, RecordOf(Piece(u"Timeout", Blob{5, 0})))}),
  };

  std::vector<Blob> Inputs;
  for (const std::string_view Keys : VISITS) {
    Inputs.push_back(Joined({{Keys.begin(), Keys.end()}, Options, Settings[Inputs.size() % std::size(Settings)]}));
  }
  // A file of the size given, padded with a variable of its own. The firmware's own variables do not fit beside a file
  // that nearly fills the first disk's room, and its consoles and boot options not beside one that fills most of it.
  const auto Filled = [](std::string_view Keys, const Blob& Variables, UINTN FileSize) {
    std::vector<Blob> All = Pieces(Variables);
    UINTN Size = RecordOf(Piece(HDDP_CACHE, {})).size();
    for (const Blob& Each : All) {
      Size += RecordOf(Each).size();
    }
    All.push_back(Piece(HDDP_CACHE, Blob(FileSize - Size, 0xAB)));
    All.insert(All.begin(), {Keys.begin(), Keys.end()});
    return Joined(All);
  };
  const Blob Stale = Joined({Piece(u"Timeout", Blob{9, 0}, NV_BS), Piece(u"LastEnumLang", TextBytes("gone"))});
  Inputs.push_back(Filled(VISITS[1], Stale, ROOM - 40));
  Inputs.push_back(Filled(VISITS[0], Settings[1], ROOM - 400));
  return Inputs;
}

void Fuzz::Run(Bytes Input) {
  const std::vector<Blob> All = Pieces(Input);
  Blob File;
  for (const Blob& Piece : std::span{All}.subspan(1)) {
    File = Concatenated({File, RecordOf(Piece)});
  }
  mMachine->Start(File, All.front());
}
