// Volumes inside files, encoded sections, and volumes of other formats.
#include <Library/FirmwareVolumeLib.h>
#include <Ppi/SectionDecoding.h>

#include "Pei/FwVol/FwVol.h"
#include "PeiScene.h"

using Flash::Section;
using Flash::Sections;

namespace {

EFI_PEI_FILE_HANDLE FileIn(const void* Volume, char Letter) {
  EFI_PEI_FILE_HANDLE File = nullptr;
  Services().FfsFindFileByName(Kept(Name(Letter)), Volume, &File);
  return File;
}

std::string RawSectionOf(EFI_PEI_FILE_HANDLE File) {
  const void* Data = nullptr;
  return EFI_ERROR(ServiceFindSectionData(EFI_SECTION_RAW, File, &Data)) ? "none" : static_cast<const char*>(Data);
}

// Reads FFS2 under another name.
void InstallReaderOf(char Format) {
  Install(Name(Format), FindPpi<EFI_PEI_FIRMWARE_VOLUME_PPI>(EFI_FIRMWARE_FILE_SYSTEM2_GUID));
}

TEST(InnerVolumes, AreDispatchedInPlaceOrFromAnAlignedCopyOnceTheirDependenciesAreMet) {
  const Blob Deepest = VolumeOf({Module('c')}, {.Alignment = 64_KiB});
  const Blob Inner =
      VolumeOf({Module('b'), VolumeFile('D', Deepest, After('b'))}, {.ErasePolarity = false, .Name = Name('N')});
  ASSERT_TRUE(BootPei({MemoryPeimFile(), VolumeFile('I', Inner, After('a')), Module('a')}));
  EXPECT_EQ(gTrace, "abc");

  const std::vector Volumes = KnownVolumes();
  ASSERT_EQ(Volumes.size(), 3);
  EXPECT_LT(AddressOf(Volumes[1]), 14_MiB);
  EXPECT_EQ(AddressOf(Volumes[2]) % 64_KiB, 0);

  const auto& Last = *HobsOf<EFI_HOB_FIRMWARE_VOLUME2>(HobAfter(FirstHobOfType(EFI_HOB_TYPE_FV2)));
  EXPECT_EQ(Last.BaseAddress, AddressOf(Volumes[2]));
  EXPECT_EQ(Last.Length, Deepest.size());
  EXPECT_EQ(Last.FvName, Name('N'));
  EXPECT_EQ(Last.FileName, Name('D'));
}

TEST(InnerVolumes, AreExpandedOnceWhenTheirParentIsAnnounced) {
  const auto Add = [](auto) {
    Announce(VolumeOf({VolumeFile('I', VolumeOf({Module('b')}))}));
    EXPECT_EQ(KnownVolumes().size(), 3);
  };
  ASSERT_TRUE(BootPei({Module('a', {}, Add), MemoryPeimFile()}));
  EXPECT_EQ(gTrace, "ab");
  EXPECT_THAT(Log(), HasSubstr("has been dispatched!"));
}

TEST(InnerVolumes, ThatDoNotFitTheirSectionAreLeftOut) {
  const auto Claiming = [](UINT64 Length) {
    Blob Volume = VolumeOf({Module('x')}, {.Alignment = 4_KiB});
    reinterpret_cast<EFI_FIRMWARE_VOLUME_HEADER*>(Volume.data())->FvLength = Length;
    return Volume;
  };
  const auto AddUnsigned = [](auto) {
    Blob Parent = VolumeOf({VolumeFile('4', VolumeOf({Module('x')}))});
    reinterpret_cast<EFI_FIRMWARE_VOLUME_HEADER*>(Parent.data())->Signature = 0;
    Announce(Parent);
  };
  ASSERT_TRUE(BootPei({MemoryPeimFile(), VolumeFile('1', Claiming(4_GiB + 100)), VolumeFile('2', Claiming(8)),
                       VolumeFile('3', Blob(20)), Module('a', {}, AddUnsigned)}));
  EXPECT_EQ(gTrace, "a");
  EXPECT_EQ(KnownVolumes().size(), 2);
}

TEST(EncodedSections, HoldModulesAndVolumesAndHideNothingBehindThem) {
  Flash::File Packed = Module('p');
  Packed.Data = Sections({Compressed(Compressed(Packed.Data)), Section(EFI_SECTION_PEI_DEPEX, After('v'))});
  Flash::File PackedVolume = VolumeFile('V', VolumeOf({Module('v')}));
  PackedVolume.Data = Compressed(PackedVolume.Data);
  ASSERT_TRUE(BootPei({MemoryPeimFile(), Module('d', {}, InstallDecompressor), Packed, PackedVolume}));
  EXPECT_EQ(gTrace, "dvp");
  EXPECT_EQ(gDecodings, 3);
}

TEST(EncodedSections, AreDecodedAgainAfterTheMoveAndAfterSixteenOthers) {
  std::vector<Flash::File> Files;
  for (char Letter = 'a'; Letter < 'a' + 17; ++Letter) {
    Files.push_back({Name(Letter), EFI_FV_FILETYPE_FREEFORM, Compressed(Section(EFI_SECTION_RAW, BytesOf("text")))});
  }
  const void* Volume = nullptr;
  const auto ReadEarly = [&](auto) {
    Volume = Announce(VolumeOf(Files));
    EXPECT_EQ(RawSectionOf(FileIn(Volume, 'a')), "none");
    InstallDecompressor();
    EXPECT_EQ(RawSectionOf(FileIn(Volume, 'a')), "text");
  };
  ASSERT_TRUE(BootPei({Module('r', {}, ReadEarly), MemoryPeimFile()}));

  gDecodings = 0;
  for (const char Letter : std::string{"abcdefghijklmnopaqba"}) {
    EXPECT_EQ(RawSectionOf(FileIn(Volume, Letter)), "text");
  }
  EXPECT_EQ(gDecodings, 18);
}

TEST(EncodedSections, DefinedByAGuidNeedItsHobAsWellAsItsPpi) {
  StartPeiServices();
  const EFI_GUID Encoding = Name('E');
  Blob Body;
  Flash::Append(Body, BytesOf(Encoding));
  Flash::Append(Body, Complement(Section(EFI_SECTION_RAW, BytesOf("text"))));
  const Blob Data = Sections({Section(EFI_SECTION_GUID_DEFINED, Blob(3)), Section(EFI_SECTION_GUID_DEFINED, Body)});
  const EFI_PEI_FILE_HANDLE File = FileIn(Announce(VolumeOf({{Name('f'), EFI_FV_FILETYPE_FREEFORM, Data}})), 'f');

  static constexpr EFI_PEI_GUIDED_SECTION_EXTRACTION_PPI PPI{[](const EFI_PEI_GUIDED_SECTION_EXTRACTION_PPI*,
                                                                const void* Input, const void** Output, UINTN* Size,
                                                                UINT32*) { return Decode(Input, 20, Output, Size); }};
  Install(Encoding, &PPI);
  EXPECT_EQ(RawSectionOf(File), "none");
  auto* Permit = static_cast<EFI_GUID*>(AddGuidHobWithData(&Encoding, &ZERO_GUID, sizeof(EFI_GUID)));
  EXPECT_EQ(RawSectionOf(File), "none");
  *Permit = Encoding;
  EXPECT_EQ(RawSectionOf(File), "text");
}

TEST(ParkedVolumes, WaitAcrossTheMoveForTheReaderOfTheirOwnFormat) {
  const auto Park = [](auto) {
    for (const char* Entry : {"X1", "Y2", "X3", "Y4", "Z5", "X6"}) {
      Announce(VolumeOf({Module(Entry[1])}), Name(Entry[0]));
    }
  };
  // The volume that is parked now gets a freed entry, and still comes last.
  const auto ReadX = [](auto) {
    InstallReaderOf('X');
    Announce(VolumeOf({Module('7')}), Name('Y'));
  };
  ASSERT_TRUE(BootPei({Module('p', {}, Park), MemoryPeimFile(), Module('x', {}, ReadX),
                       Module('y', After('3'), [](auto) { InstallReaderOf('Y'); })}));
  EXPECT_EQ(gTrace, "px13y247");
}

TEST(VolumeTable, IgnoresARepeatEvenWhenFullAndHaltsOnASeventhVolume) {
  StartPeiServices();
  const void* Volume = nullptr;
  while (KnownVolumes().size() < 6) {
    Volume = Announce(VolumeOf({}));
  }
  PublishVolumeInfoPpi(nullptr, Volume, 0, nullptr, nullptr);
  EXPECT_THAT(Log(), HasSubstr("has already been processed!"));
  EXPECT_ASSERTS(Announce(VolumeOf({})), "The number of Fv Images (7) exceed the max supported FVs (6)");
}

TEST(VolumeTable, ReachesUnannouncedVolumesOnlyWhenThatIsSwitchedOn) {
  EFI_PEI_SERVICES** PeiServices = StartPeiServices();
  const void* Volume = Placed(VolumeOf({Module('a')}));
  AddVolumeHob(AddressOf(Volume), 4_KiB);
  EFI_PEI_FILE_HANDLE File = nullptr;
  EXPECT_EQ(Services().FfsFindNextFile(PeiServices, EFI_FV_FILETYPE_PEIM, Volume, &File), EFI_NOT_FOUND);
  EXPECT_EQ(KnownVolumes().size(), 1);

  Ostrel::PcdForeignVolumeSupport = true;
  EXPECT_SUCCESS(Services().FfsFindNextFile(PeiServices, EFI_FV_FILETYPE_PEIM, Volume, &File));
  EXPECT_EQ(KnownVolumes().back(), Volume);
}

TEST(FileServices, DescribeSoundFilesAndRefuseDamagedOnes) {
  StartPeiServices();
  const Blob Data = Section(EFI_SECTION_RAW, BytesOf("text"));
  const void* Volume =
      Announce(VolumeOf({{Name('f'), EFI_FV_FILETYPE_FREEFORM, Data, 0x18 | FFS_ATTRIB_FIXED}}, {.Name = Name('N')}));
  EFI_FV_INFO VolumeInfo{};
  ASSERT_SUCCESS(Services().FfsGetVolumeInfo(Volume, &VolumeInfo));
  EXPECT_EQ(VolumeInfo.FvName, Name('N'));

  const auto* Ppi = FindPpi<EFI_PEI_FIRMWARE_VOLUME_PPI>(EFI_FIRMWARE_FILE_SYSTEM2_GUID);
  EFI_PEI_FV_HANDLE Holder = nullptr;
  EFI_PEI_FILE_HANDLE File = nullptr;
  ASSERT_SUCCESS(Ppi->FindFileByName(Ppi, Kept(Name('f')), &Holder, &File));
  EXPECT_EQ(Holder, Volume);
  EFI_FV_FILE_INFO Info{};
  ASSERT_SUCCESS(ServiceGetFileInfo(File, &Info));
  EXPECT_EQ(Info.FileAttributes, 0x309);
  EXPECT_EQ(Info.BufferSize, Data.size());

  for (const UINT32 Size : {0, 23, 0x1000}) {
    PointerTo<EFI_FFS_FILE_HEADER>(AddressOf(File))->Size = Size;
    EXPECT_EQ(ServiceGetFileInfo(File, &Info), EFI_INVALID_PARAMETER) << Size;
    EXPECT_EQ(RawSectionOf(File), "none") << Size;
  }
}

TEST(FileServices, ReadLargeFilesAndSectionsOnlyInAnFfs3Volume) {
  StartPeiServices();
  const std::vector<Flash::File> Files{
      {Name('L'), EFI_FV_FILETYPE_FREEFORM, Section(EFI_SECTION_RAW, Blob(16_MiB)), FFS_ATTRIB_CHECKSUM}, Module('s')};
  const void* Small = Announce(VolumeOf(Files));
  EXPECT_EQ(FileIn(Small, 'L'), nullptr);
  EXPECT_NE(FileIn(Small, 's'), nullptr);
  EXPECT_THAT(Log(), HasSubstr("Found a FFS3 formatted file"));

  constexpr EFI_GUID FFS3 = EFI_FIRMWARE_FILE_SYSTEM3_GUID;
  const void* Data = nullptr;
  ASSERT_SUCCESS(ServiceFindSectionData(EFI_SECTION_RAW, FileIn(Announce(VolumeOf(Files, {FFS3}), FFS3), 'L'), &Data));
  EXPECT_EQ(FfsSectionDataAt(Data, EFI_SECTION_RAW).size(), 16_MiB);
}

}  // namespace
