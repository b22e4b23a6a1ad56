// The NvVars file and its records, on the real file system and variable store.
#include <Library/SerializeVariablesLib.h>
#include <Library/VariableFileLib.h>
#include <Library/VariableLib.h>

#include "Host/Machine.h"
#include "Support/StorageTest.h"

using namespace std::string_literals;
using testing::HasSubstr;

namespace {

constexpr EFI_GUID VENDOR = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"_guid;

std::string TextOf(Bytes Data) {
  return {Data.begin(), Data.end()};
}

// A 32-bit byte count followed by the bytes themselves, as both the name and the data are stored.
std::string Sized(const std::string& Field) {
  return TextOf(BytesOf(static_cast<UINT32>(Field.size()))) + Field;
}

// Takes the name's bytes as they are, so that tests can build names that break the rules. The
// fixed fields take 28 bytes: two sizes of 4, the GUID's 16 and the attributes' 4.
std::string RawRecord(const std::string& Name, const std::string& Data, UINT32 Attributes = VARIABLE_NV_BS_RT) {
  return Sized(Name) + TextOf(BytesOf(VENDOR)) + TextOf(BytesOf(Attributes)) + Sized(Data);
}

// The name includes its terminator: u"A" takes 4 bytes, so a record of it with 5 bytes of data is
// 28 + 4 + 5 = 37 bytes long.
std::string Record(const CHAR16* Name, const std::string& Data, UINT32 Attributes = VARIABLE_NV_BS_RT) {
  return RawRecord(TextOf(BytesAt(Name, StrSize(Name))), Data, Attributes);
}

void Set(const CHAR16* Name, const std::string& Data, UINT32 Attributes = VARIABLE_NV_BS_RT) {
  EXPECT_SUCCESS(VariableWrite(Name, VENDOR, Attributes, BytesAt(Data.data(), Data.size())));
}

// An absent variable reads as an empty string, which the tests use to show that something was not
// restored.
std::string Get(const CHAR16* Name) {
  return TextOf(VariableRead(Name, VENDOR).View());
}

// The disk has to be connected before its file system can be handed over. Tests call this again on
// the same disk to act out a restart.
EFI_STATUS Attach(const RamDisk& Disk) {
  Disk.Connect();
  return AttachNvVarsFileSystem(Disk.FileSystem());
}

using NvVars = StorageTest;

TEST_F(NvVars, ABlankDiskGetsTheFileAndAColdStartRestoresIt) {
  const RamDisk Disk{DiskImage::Fat()};
  Set(u"A", "12345");
  Set(u"Volatile", "lost", VARIABLE_BS_RT);
  Set(u"A much longer name than the first", Pattern(3000));
  ASSERT_SUCCESS(Attach(Disk));
  // The volatile variable is left out. The sizes are 37 and 28 + 68 + 3000 = 3096 bytes, which
  // make the 3133 in the log below.
  const std::string Saved = Record(u"A", "12345") + Record(u"A much longer name than the first", Pattern(3000));
  EXPECT_TRUE(Disk.Image.ReadFile("NvVars") == Saved);
  EXPECT_EQ(Disk.Image.Faults(), "");
  EXPECT_EQ(Disk.UnflushedWrites, 0U);

  // An empty store stands for a cold start, so whatever is read afterwards came from the file.
  EraseVariables();
  ASSERT_SUCCESS(Attach(Disk));
  EXPECT_EQ(Get(u"A"), "12345");
  EXPECT_EQ(Get(u"Volatile"), "");
  // The first attach finds no file, reports that and still saves. The second reads the file and
  // then saves once more.
  EXPECT_THAT(Host::gMachine.DebugLog,
              testing::EndsWith("FsAccess: LoadNvVarsFromFs\r\n"
                                "FsAccess: Could not open NV Variables file on this file system\r\n"
                                "Error while restoring NV variable data\r\n"
                                "Saved NV Variables to NvVars file\r\n"
                                "FsAccess: LoadNvVarsFromFs\r\n"
                                "FsAccess: Read 3133 bytes from NV Variables file\r\n"
                                "FsAccess: Read NV Variables file (size=3133)\r\n"
                                "Saved NV Variables to NvVars file\r\n"));
}

TEST_F(NvVars, AWarmRestartKeepsWhatWasWrittenAfterTheFirstSave) {
  const RamDisk Disk{DiskImage::Fat()};
  Set(u"A", "old");
  ASSERT_SUCCESS(Attach(Disk));
  Set(u"A", "new");
  // Unlike EraseVariables, this keeps the store. The file still says "old" at this point, so
  // loading it again would undo the newer value.
  RestartVariables();
  ASSERT_SUCCESS(Attach(Disk));
  EXPECT_EQ(Get(u"A"), "new");
  EXPECT_THAT(Host::gMachine.DebugLog, HasSubstr("NV Variables were already loaded\r\n"));
  EXPECT_THAT(*Disk.Image.ReadFile("NvVars"), HasSubstr(Record(u"A", "new")));
}

TEST_F(NvVars, AMalformedFileSetsNothingAndIsReplaced) {
  const std::string Good = Record(u"Good", "1");
  // All but the empty file begin with a good record, so a reader that sets records before it has
  // checked the whole file would be caught. What follows is, in turn, too short for a size, one
  // byte short, without the fields after the name, of a size far past the end, or has a name that
  // is empty, of odd length, unterminated or terminated too early. The s suffix keeps the zero
  // bytes inside the literals.
  const std::string Files[] = {"",
                               Good + "abc",
                               Good + Good.substr(0, Good.size() - 1),
                               Good + Sized("A\0\0\0"s),
                               Good + "\xFF\xFF\xFF\xFF" + Good,
                               Good + RawRecord("", "x"),
                               Good + RawRecord("A\0\0\0\0"s, "x"),
                               Good + RawRecord("A\0B\0"s, "x"),
                               Good + RawRecord("A\0\0\0B\0\0\0"s, "x")};
  for (const std::string& File : Files) {
    SCOPED_TRACE(testing::PrintToString(File));
    EraseVariables();
    Set(u"Current", "2");
    const RamDisk Disk{DiskImage::Fat({{"NvVars", File}})};
    EXPECT_SUCCESS(Attach(Disk));
    EXPECT_EQ(Get(u"Good"), "");
    // The bad file does not stop the save that follows, which leaves nothing of the old content.
    EXPECT_EQ(Disk.Image.ReadFile("NvVars"), Record(u"Current", "2"));
  }
}

TEST_F(NvVars, SavesGoToTheFirstFileSystemThatTakesOneAndLeaveNothingOpen) {
  Set(u"A", Pattern(5000));
  const RamDisk ReadOnly{DiskImage::Fat(), RamDisk::Kind::ReadOnlyDisk};
  // A directory has the file's name here, so the file can be neither opened nor created.
  const RamDisk Taken{DiskImage::Fat({{"NvVars/file", ""}})};
  const RamDisk Full{DiskImage::Fat({{"BIG", std::string(2'065'000, 'x')}})};
  EXPECT_EQ(Attach(ReadOnly), EFI_WRITE_PROTECTED);
  EXPECT_THAT(Host::gMachine.DebugLog, HasSubstr("FsAccess: Unable to open file to saved NV Variables\r\n"));
  EXPECT_EQ(Attach(Taken), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Attach(Full), EFI_VOLUME_FULL);
  // None of the three failed attaches may leave its disk remembered.
  EXPECT_EQ(SaveNvVarsToRememberedFs(), EFI_NOT_STARTED);
  // Counted after a first failure on this disk, so that blocks allocated once and kept do not
  // matter. The repeated failure must free all it took.
  const UINTN Blocks = LivePoolBlocks();
  EXPECT_EQ(Attach(Full), EFI_VOLUME_FULL);
  EXPECT_EQ(LivePoolBlocks(), Blocks);

  const RamDisk Good{DiskImage::Fat()};
  ASSERT_SUCCESS(Attach(Good));
  // Far shorter than the 5000 bytes saved before, so the file has to shrink without damage to the
  // file system.
  Set(u"A", "short");
  ASSERT_SUCCESS(SaveNvVarsToRememberedFs());
  EXPECT_THAT(*Good.Image.ReadFile("NvVars"), HasSubstr(Record(u"A", "short")));
  EXPECT_EQ(Good.Image.Faults(), "");
}

// A way in which the first disk turns down a save, and the status that attaching it must then
// return.
struct REFUSAL {
  // Becomes part of the test's name, where GoogleTest accepts letters, digits and underscores.
  const char* Name;
  RamDisk::Kind Kind = RamDisk::Kind::Disk;
  UINTN Filling = 0;  // Bytes of another file: 2,067,000 take all the room that the old file leaves.
  bool Damaged = false;
  EFI_STATUS FlushStatus = EFI_SUCCESS;
  EFI_STATUS SaveStatus;
};

class FirstDiskRefusesSaves : public StorageTest, public testing::WithParamInterface<REFUSAL> {};
INSTANTIATE_TEST_SUITE_P(
    Kinds, FirstDiskRefusesSaves,
    testing::Values(REFUSAL{.Name = "ReadOnly", .Kind = RamDisk::Kind::ReadOnlyDisk, .SaveStatus = EFI_WRITE_PROTECTED},
                    REFUSAL{.Name = "Cd", .Kind = RamDisk::Kind::Cd, .SaveStatus = EFI_WRITE_PROTECTED},
                    REFUSAL{.Name = "Full", .Filling = 2'067'000, .SaveStatus = EFI_VOLUME_FULL},
                    REFUSAL{.Name = "Damaged", .Damaged = true, .SaveStatus = EFI_VOLUME_CORRUPTED},
                    REFUSAL{.Name = "FailingFlush", .FlushStatus = EFI_DEVICE_ERROR, .SaveStatus = EFI_DEVICE_ERROR}),
    [](const auto& Info) { return Info.param.Name; });

// The first disk holds an old file and cannot replace it, so the second disk takes the saves. What the old file brought
// goes back, so that the second disk's file decides at every cold start, attributes and all; else the first disk's
// variables would undo every change, or bar the second disk's values with their attributes.
TEST_P(FirstDiskRefusesSaves, AndTheSecondDisksFileDecides) {
  constexpr UINT32 NV_BS = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
  // "Keep" lacks runtime access here but has it in the second disk's file. A variable cannot be
  // set again with other attributes, so the old one must be gone before the second file is loaded.
  const std::string Old = Record(u"Keep", "stale", NV_BS) + Record(u"Gone", "old");
  FileTree Files{{"NvVars", Old}};
  if (GetParam().Filling != 0) {
    Files["BIG"] = std::string(GetParam().Filling, 'x');
  }
  if (GetParam().Damaged) {
    Files["WILD"] = "x";
  }
  const DiskImage Volume = DiskImage::Fat(Files);
  if (GetParam().Damaged) {
    // A FAT directory entry starts with the 11-character padded name and has its 32-bit size at
    // offset 28. Offset 30 is the upper half, so the size of 1 becomes 0x7FFF0001.
    Volume.Patch<UINT16>(Volume.Contents().find("WILD       ") + 30, 0x7FFF);  // A size far past the file's cluster.
  }
  const bool IsCd = GetParam().Kind == RamDisk::Kind::Cd;
  RamDisk First{IsCd ? DiskImage::Cd(Volume) : Volume.Copy(), GetParam().Kind};
  First.FlushStatus = GetParam().FlushStatus;
  const RamDisk Second{DiskImage::Fat({{"NvVars", Record(u"Keep", "users")}})};
  // Each pass is a cold start with both disks. The first must find the second disk's original
  // value, and the second the value that the first pass saved at its end.
  for (const char* Expected : {"users", "new"}) {
    SCOPED_TRACE(Expected);
    EraseVariables();
    Set(u"Big", Pattern(3000));  // More than the old file's cluster holds.
    // Limits the check for a reported save to what attaching the first disk logs.
    Host::gMachine.DebugLog.clear();
    EXPECT_EQ(Attach(First), GetParam().SaveStatus);
    EXPECT_THAT(Host::gMachine.DebugLog, testing::Not(HasSubstr("Saved NV Variables")));
    ASSERT_SUCCESS(Attach(Second));
    PoolBuffer Kept;
    UINT32 Attributes = 0;
    EXPECT_SUCCESS(VariableReadAlloc(u"Keep", &VENDOR, &Kept, &Attributes));
    // 7 is non-volatile, boot service and runtime access together. A leftover from the first disk
    // would show 3.
    EXPECT_EQ(TextOf(Kept.View()) + " " + std::to_string(Attributes), Expected + " 7"s);
    EXPECT_EQ(Get(u"Gone"), "");
    Set(u"Keep", "new");
    ASSERT_SUCCESS(SaveNvVarsToRememberedFs());
  }
  const std::string Saved = *Second.Image.ReadFile("NvVars");
  EXPECT_THAT(Saved, HasSubstr(Record(u"Keep", "new")));
  // Looks for the name alone, so that a record with any data or attributes would be found.
  EXPECT_THAT(Saved, testing::Not(HasSubstr(TextOf(BytesOf(u"Gone")))));
  // After a failed flush the new content may already be on the disk, and on a CD the volume lies
  // inside another image, so the old file is not compared there.
  if (GetParam().FlushStatus == EFI_SUCCESS && !IsCd) {
    EXPECT_EQ(First.Image.ReadFile("NvVars"), Old);
  }
}

// The remembered disk has room for the file at start-up, but not once it grows. The save moves to the next disk that
// takes it, and the old file is left empty and read-only: at a cold start, its disk neither restores that file nor
// takes a save again before the disk that holds the newest variables is reached.
TEST_F(NvVars, ASaveThatNoLongerFitsMovesToTheNextFileSystemThatTakesIt) {
  const std::string Old = Record(u"A", "old");
  const RamDisk First{DiskImage::Fat({{"NvVars", Old}, {"BIG", std::string(2'067'000, 'x')}})};
  const RamDisk ReadOnly{DiskImage::Fat(), RamDisk::Kind::ReadOnlyDisk};
  ASSERT_SUCCESS(Attach(First));
  // Connected but not attached: the save has to come upon this disk by itself and pass it over.
  ReadOnly.Connect();
  Set(u"A", Pattern(3000));
  Host::gMachine.DebugLog.clear();
  // With nowhere else to go, the last file stays.
  EXPECT_EQ(SaveNvVarsToRememberedFs(), EFI_VOLUME_FULL);
  EXPECT_THAT(Host::gMachine.DebugLog, HasSubstr("FsAccess: NV Variables not saved: Volume Full\r\n"));
  EXPECT_THAT(*First.Image.ReadFile("NvVars"), HasSubstr(Record(u"A", "old")));

  const RamDisk Second{DiskImage::Fat()};
  Second.Connect();
  // The second disk was not attached either. The save finds it among the connected ones and moves
  // there.
  ASSERT_SUCCESS(SaveNvVarsToRememberedFs());
  EXPECT_THAT(*Second.Image.ReadFile("NvVars"), HasSubstr(Record(u"A", Pattern(3000))));
  EXPECT_EQ(First.Image.ReadFile("NvVars"), "");
  // The first pass reads the file that was moved, and the second what the first pass saved, which
  // shows that later saves go to the second disk as well.
  for (const std::string& Expected : {Pattern(3000), "short"s}) {
    EraseVariables();
    Set(u"B", "current");
    // The emptied file is read-only, which is what refuses the save here. Its disk would otherwise
    // have room for the small record.
    EXPECT_EQ(Attach(First), EFI_ACCESS_DENIED);
    EXPECT_EQ(Attach(ReadOnly), EFI_WRITE_PROTECTED);
    ASSERT_SUCCESS(Attach(Second));
    EXPECT_EQ(Get(u"A"), Expected);
    Set(u"A", "short");
    ASSERT_SUCCESS(SaveNvVarsToRememberedFs());
  }
  EXPECT_EQ(First.Image.Faults() + Second.Image.Faults(), "");
}

class PowerCut : public StorageTest, public testing::WithParamInterface<int> {};
INSTANTIATE_TEST_SUITE_P(Bits, PowerCut, testing::Values(12, 16, 32), testing::PrintToStringParamName());

// The first save creates the file, and the second replaces it. Its clusters lie around the FAT12 entry that is split
// between two sectors, and on FAT32 the root directory has to grow for it.
TEST_P(PowerCut, AtAnyBlockOfASaveHarmsNoOtherFile) {
  // Entry 341 of a FAT12 table starts at bit 4092, in byte 511, and so runs into the next sector.
  // With clusters of one block, numbered from 2, BIG ends at 337 and HOLE covers 338 to 341.
  FileTree Others{{"BIG", Pattern(512 * 336)}, {"HOLE", Pattern(512 * 4)}, {"LAST", Pattern(700, 2)}};
  // A name of 150 characters takes 12 long-name entries of 13 characters and a short one. With the
  // three other files that makes 16 entries of 32 bytes, a full 512-byte sector.
  Others[std::string(150, 'n')] = "";
  const DiskImage Original = DiskImage::Fat(Others, GetParam());
  // Deleting HOLE frees its clusters for the save. LATE is empty, so it can take the freed
  // directory entry without using a cluster.
  ASSERT_TRUE(Original.Run("mdel -i $IMG ::HOLE && mcopy -i $IMG - ::LATE </dev/null"));
  Others.erase("HOLE");

  EFI_STATUS Status = EFI_DEVICE_ERROR;
  // Cuts the power after 0, 1, 2 and more blocks, each time on a fresh copy, until both saves get
  // through.
  for (UINTN Blocks = 0; EFI_ERROR(Status); ++Blocks) {
    SCOPED_TRACE(Blocks);
    RamDisk Disk{Original.Copy()};
    Disk.BlocksUntilPowerCut = Blocks;
    EraseVariables();
    Set(u"A", Pattern(2600));
    Status = Attach(Disk);
    // The second save runs only if the first succeeded, and the first error is kept, so the loop
    // ends only after a run without a cut.
    Status = EFI_ERROR(Status) ? Status : SaveNvVarsToRememberedFs();

    Disk.Disconnect();
    Disk.BlocksUntilPowerCut = MAX_UINTN;
    EraseVariables();
    // Larger than the data of the interrupted saves, so this save needs more clusters on a volume
    // that may be half updated. It must succeed and leave the other files whole.
    Set(u"B", Pattern(4000));
    EXPECT_SUCCESS(Attach(Disk));
    for (const auto& [Name, Data] : Others) {
      EXPECT_TRUE(Disk.Image.ReadFile(Name) == Data) << Name;
    }
    // Keeps the loop from running forever if the saves never succeed.
    ASSERT_LT(Blocks, 100U);
  }
}

using VariableImage = PlatformTest;

// Reports a failure with EXPECT, since GoogleTest's ASSERT macros need a function that returns
// void.
VarImagePtr ImageOf(const std::string& Records) {
  VarImagePtr Image;
  EXPECT_SUCCESS(VarImageFromBuffer(Image, Records.data(), Records.size()));
  return Image;
}

TEST_F(VariableImage, GivesBackItsBytes) {
  // A record without data is valid and has to survive the round trip between two others.
  const std::string Records = Record(u"A", "12345") + Record(u"Empty", "") + Record(u"B", Pattern(999));
  const VarImagePtr Image = ImageOf(Records);
  PoolBuffer Copy;
  ASSERT_SUCCESS(Copy.Fill([&](UINTN* Size, void* Buffer) { return VarImageToBuffer(Image.get(), Buffer, Size); }));
  EXPECT_EQ(TextOf(Copy.View()), Records);

  UINTN Size = 0;
  EXPECT_EQ(VarImageToBuffer(ImageOf("").get(), nullptr, &Size), EFI_INVALID_PARAMETER);
  // The structure is checked by its signature before use, so one with a wrong signature must stop
  // at the assertion.
  SERIALIZED_VARS_INSTANCE Stale{.Signature = 0};
  EXPECT_ASSERTS(VarImageApply(&Stale), "CR has Bad Signature");
}

TEST_F(VariableImage, ARefusedRecordIsReportedAndTheLaterOnesAreSet) {
  RefuseVariableWrites(EFI_WRITE_PROTECTED, u"B");
  // The third name is just a terminator. That passes the parser, but the variable store refuses
  // it. The status returned is still that of "B", the first failure, and "D" is set after both.
  const std::string Records = Record(u"A", "1") + Record(u"B", "2") + Record(u"", "3") + Record(u"D", "4");
  EXPECT_EQ(VarImageApply(ImageOf(Records).get()), EFI_WRITE_PROTECTED);
  EXPECT_EQ(Get(u"A") + Get(u"B") + Get(u"D"), "14");
}

TEST_F(VariableImage, AFailingCallbackFailsTheWalkAlsoOnTheLastRecord) {
  const VARIABLE_RECORD_CALLBACK Abort = [](auto...) { return EFI_ABORTED; };
  const std::string One = Record(u"A", "12345");
  EXPECT_EQ(ForEachImageVariable(ImageOf(One).get(), Abort, nullptr), EFI_ABORTED);
  // With one record the callback's own status comes back. With two, the walk stops after 37 of 74
  // bytes, and the unread rest turns the result into an invalid parameter.
  EXPECT_EQ(ForEachImageVariable(ImageOf(One + One).get(), Abort, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_THAT(Host::gMachine.DebugLog, HasSubstr("Deserialize variables error: TotalSizeUsed(37) != MaxSize(74)\r\n"));
}

}  // namespace
