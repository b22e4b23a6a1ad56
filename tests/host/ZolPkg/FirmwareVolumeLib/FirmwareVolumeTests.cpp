// The walks over files and sections, on volumes that end exactly where their memory does.
#include <Library/FirmwareVolumeLib.h>

#include <random>

#include "Flash/VolumeBuilder.h"
#include "Support/Assertions.h"

using Flash::Blob;
using Flash::Section;

namespace {

const EFI_FIRMWARE_VOLUME_HEADER& HeaderOf(const Blob& Volume) {
  return *reinterpret_cast<const EFI_FIRMWARE_VOLUME_HEADER*>(Volume.data());
}

Flash::File FileNamed(char Letter, EFI_FV_FILETYPE Type = EFI_FV_FILETYPE_PEIM) {
  const Blob Data = Flash::Sections({Section(EFI_SECTION_RAW, Blob(5, 1)), Section(EFI_SECTION_RAW, Blob(2, 2))});
  return {{static_cast<UINT32>(Letter)}, Type, Data};
}

std::string Listed(const Blob& Volume, EFI_FV_FILETYPE Type = EFI_FV_FILETYPE_ALL) {
  std::string Letters;
  for (const EFI_FFS_FILE_HEADER& File : FilesOf(HeaderOf(Volume), Type)) {
    Letters += static_cast<char>(File.Name.Data1);
  }
  return Letters;
}

TEST(Files, AreFoundByTypeOrByNameInEitherPolarity) {
  for (const Flash::VolumeOptions& Options : {Flash::VolumeOptions{}, {.ErasePolarity = false, .Name = ZERO_GUID}}) {
    Flash::VolumeBuilder Builder{Options};
    for (const Flash::File& File :
         {FileNamed('p', EFI_FV_FILETYPE_FFS_PAD), FileNamed('m'), FileNamed('d', EFI_FV_FILETYPE_DRIVER),
          FileNamed('c', EFI_FV_FILETYPE_COMBINED_PEIM_DRIVER),
          FileNamed('v', EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE)}) {
      Builder.Add(File);
    }
    const Blob Volume = Builder.Finish();
    EXPECT_EQ(Listed(Volume), "mdcv");
    EXPECT_EQ(Listed(Volume, EFI_FV_FILETYPE_DRIVER), "d");
    EXPECT_EQ(Listed(Volume, FFS_SEARCH_DISPATCH), "mcv");
    EXPECT_EQ(Listed(Volume, EFI_FV_FILETYPE_FFS_PAD), "");

    const EFI_GUID Pad{'p'};
    const EFI_FFS_FILE_HEADER* File = &*FilesOf(HeaderOf(Volume));
    ASSERT_SUCCESS(FfsFileSearch(HeaderOf(Volume), &Pad, EFI_FV_FILETYPE_PEIM, File));
    EXPECT_EQ(FfsSectionFind(*File, EFI_SECTION_RAW, 1)->size(), 2);
    EXPECT_FALSE(FfsSectionFind(*File, EFI_SECTION_RAW, 2));
  }
}

TEST(Files, AreSkippedOrEndTheSearchByTheirStateAndDamage) {
  const auto Resized = [](EFI_FFS_FILE_HEADER& File, UINT32 Size) {
    File.Size = Size;
    File.HeaderChecksum -= FfsHeaderSum(File);
  };
  const struct {
    const char* Listed;
    std::function<void(EFI_FFS_FILE_HEADER& File)> Change;
  } Cases[] = {
      {"abc", [](auto& File) { File.State |= EFI_FILE_MARKED_FOR_UPDATE; }},
      {"ac", [](auto& File) { File.State |= EFI_FILE_DELETED; }},
      {"ac", [](auto& File) { File.State = EFI_FILE_HEADER_CONSTRUCTION, File.Size = 0; }},
      {"ac", [](auto& File) { File.State |= EFI_FILE_HEADER_INVALID, File.Size = 999; }},
      {"a", [](auto& File) { File.State = EFI_FILE_HEADER_VALID; }},
      {"a", [](auto& File) { ++File.HeaderChecksum; }},
      {"a", [](auto& File) { ++File.FileChecksum; }},
      {"a", [&](auto& File) { File.Attributes |= FFS_ATTRIB_CHECKSUM, Resized(File, 24); }},
      {"a", [](auto& File) { File.State |= EFI_FILE_DELETED, File.Size = 0; }},
      {"a", [&](auto& File) { Resized(File, 0); }},
      {"a", [&](auto& File) { Resized(File, 23); }},
      {"a", [&](auto& File) { Resized(File, 999); }},
      {"a", [&](auto& File) { File.Attributes |= FFS_ATTRIB_LARGE_FILE, Resized(File, 0); }},
  };
  for (const auto& Case : Cases) {
    Flash::VolumeBuilder Builder{{.ErasePolarity = false}};
    Builder.Add(FileNamed('a'));
    const UINTN Offset = Builder.Add({{'b'}, EFI_FV_FILETYPE_PEIM});
    Builder.Add(FileNamed('c'));
    Blob Volume = Builder.Finish();
    Case.Change(*reinterpret_cast<EFI_FFS_FILE_HEADER*>(&Volume[Offset]));
    EXPECT_EQ(Listed(Volume), Case.Listed) << "case " << &Case - Cases;
  }
}

TEST(Sections, EndAtTheFirstThatHasAnImpossibleSize) {
  for (const Blob& Damaged : {Blob{0, 0, 0, 0x19}, Blob{3, 0, 0, 0x19}, Blob{5, 0, 0, 0x19}, Blob{4, 0},
                              Blob{0xFF, 0xFF, 0xFF, 0x19}, Blob{0xFF, 0xFF, 0xFF, 0x19, 8, 0, 0, 0}}) {
    const Blob Data = Flash::Sections({Section(EFI_SECTION_TE, Blob(1)), Damaged});
    std::vector<EFI_SECTION_TYPE> Types;
    for (const FFS_SECTION& Found : SectionsOf(Data)) {
      Types.push_back(Found.Header->Type);
    }
    EXPECT_THAT(Types, testing::ElementsAre(EFI_SECTION_TE));
  }
}

TEST(Files, StayInBoundsWhateverIsDamaged) {
  Flash::VolumeBuilder Builder{{.Name = ZERO_GUID}};
  for (const char Letter : {'a', 'b', 'c'}) {
    Builder.Add(FileNamed(Letter));
  }
  const Blob Sound = Builder.Finish();

  std::mt19937 Random;
  UINTN Sum = 0;
  for (int Round = 0; Round < 20'000; ++Round) {
    Blob Volume(Sound.begin(), Sound.end() - Random() % 64);
    for (int Hit = 0; Hit < 4; ++Hit) {
      Volume[Random() % Volume.size()] = Random();
    }
    reinterpret_cast<EFI_FIRMWARE_VOLUME_HEADER*>(Volume.data())->FvLength = Volume.size();
    for (const EFI_FFS_FILE_HEADER& File : FilesOf(HeaderOf(Volume))) {
      for (const FFS_SECTION& Found : SectionsOf(FfsFileData(File))) {
        Sum += Found.Data.empty() ? 0 : Found.Data.back();
      }
    }
  }
  EXPECT_GT(Sum, 0);
}

}  // namespace
