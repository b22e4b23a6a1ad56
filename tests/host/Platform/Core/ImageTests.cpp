// Images, the firmware volume and the dispatcher.
#include <Library/UefiLib.h>
#include <Protocol/FirmwareVolume2.h>
#include <Protocol/LoadFile.h>
#include <Protocol/LoadedImage.h>

#include "Support/HostCore.h"
#include "Support/HostVolume.h"
#include "Support/StorageTest.h"

namespace {

// Loads and starts images built by NativeImage, whose entry point runs a callable of the test, so
// a test sees from inside when an image runs and what it may do. The images come from memory, from
// a device that delivers files, from a disk and from the firmware volume. Most tests look at the
// returned status and at the loaded-image protocol, whose absence shows that an image was
// unloaded. Counts of pool blocks taken before and after reveal what was not given back.
constexpr UINT16 DRIVER = IMAGE_SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER;

// Serves as an entry point and also as an Unload function, since both take the image's handle and
// return a status.
EFI_STATUS Succeed(EFI_HANDLE /*Image*/) {
  return EFI_SUCCESS;
}

// Loads from memory, without a device path. The handle stays null if loading fails, after the
// failure is recorded.
EFI_HANDLE Load(const std::vector<UINT8>& File) {
  EFI_HANDLE Image = nullptr;
  EXPECT_EQ(gBS->LoadImage(false, gImageHandle, nullptr, File.data(), File.size(), &Image), EFI_SUCCESS);
  return Image;
}

// Null once the image is gone, which is how the tests recognise an unloaded one.
EFI_LOADED_IMAGE_PROTOCOL* InfoOf(EFI_HANDLE Image) {
  return ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(Image);
}

using Images = CoreTest;

TEST_F(Images, ExitLeavesTheInnermostImageWithItsDataAndUnloadsIt) {
  const UINTN Blocks = LivePoolBlocks();
  EFI_HANDLE Outer = Load(NativeImage([&](EFI_HANDLE Self) {
    EFI_HANDLE Inner = Load(NativeImage([&](EFI_HANDLE Innermost) {
      // Outer is running too, but it is not the innermost image, so it cannot be left from here.
      EXPECT_EQ(gBS->Exit(Self, EFI_SUCCESS, 0, nullptr), EFI_INVALID_PARAMETER);
      // Left raised on purpose: the level must be back at TPL_APPLICATION once the images have
      // ended.
      gBS->RaiseTPL(TPL_NOTIFY);
      // Four bytes are "x" and its null in 16-bit characters. The string is released because Exit
      // hands it on to whoever started the image; here that caller asks for no data, so the
      // service must free it for the pool count to balance.
      return gBS->Exit(Innermost, EFI_TIMEOUT, 4, StrDuplicate(u"x").release());
    }));
    // Inner's timeout becomes Outer's own status, which the outermost StartImage returns.
    return gBS->Exit(Self, gBS->StartImage(Inner, nullptr, nullptr), 8, StrDuplicate(u"why").release());
  }));
  UINTN Size = 0;
  CHAR16* Data = nullptr;
  EXPECT_EQ(gBS->StartImage(Outer, &Size, &Data), EFI_TIMEOUT);
  // Eight bytes are four characters, so 8 / 2 - 1 = 3 remain without the null. PoolString takes
  // over the buffer and frees it.
  EXPECT_EQ(std::u16string(PoolString{Data}.get(), Size / 2 - 1), u"why");
  EXPECT_EQ(InfoOf(Outer), nullptr);
  EXPECT_EQ(CurrentTplGet(), TPL_APPLICATION);
  EXPECT_EQ(LivePoolBlocks(), Blocks);
}

TEST_F(Images, ADriverStaysUntilItsOwnUnloadAgrees) {
  EFI_HANDLE Unstarted = Load(NativeImage(Succeed, IMAGE_SUBSYSTEM_EFI_RUNTIME_DRIVER));
  EXPECT_EQ(InfoOf(Unstarted)->ImageCodeType, EfiRuntimeServicesCode);
  // Leaving an image that was never started simply unloads it.
  EXPECT_EQ(gBS->Exit(Unstarted, EFI_SUCCESS, 0, nullptr), EFI_SUCCESS);
  EXPECT_EQ(InfoOf(Unstarted), nullptr);

  EFI_HANDLE Driver = Load(NativeImage(Succeed, DRIVER));
  EXPECT_EQ(gBS->StartImage(Driver, nullptr, nullptr), EFI_SUCCESS);
  EXPECT_EQ(gBS->StartImage(Driver, nullptr, nullptr), EFI_INVALID_PARAMETER);
  // A started driver that provides no Unload function cannot be removed.
  EXPECT_EQ(gBS->UnloadImage(Driver), EFI_UNSUPPORTED);
  InfoOf(Driver)->Unload = Succeed;
  // Read beforehand, because the information goes away with the image. The pages must then be free
  // already, so freeing them again finds nothing.
  const UINTN Base = AddressOf(InfoOf(Driver)->ImageBase);
  EXPECT_EQ(gBS->UnloadImage(Driver), EFI_SUCCESS);
  EXPECT_EQ(gBS->FreePages(Base, 1), EFI_NOT_FOUND);
}

TEST_F(Images, ACutOrForeignFileIsRefused) {
  const std::vector<UINT8> Whole = NativeImage(Succeed);
  std::vector<std::vector<UINT8>> Files{NativeImage(Succeed, 3), Whole};
  // Changes the second-lowest byte of the alignment. 0x30 has two bits set, so the value cannot be
  // a power of two, whatever its other bytes hold.
  Files.back()[sizeof(IMAGE_DOS_HEADER) + offsetof(IMAGE_NT_HEADERS64, SectionAlignment) + 1] = 0x30;
  // Cuts the file after 1, 32, 63 and so on bytes, so that the end falls inside headers as well as
  // in later data.
  for (UINTN Size = 1; Size < Whole.size(); Size += 31) {
    Files.emplace_back(Whole.data(), Whole.data() + Size);
  }
  const UINTN Blocks = LivePoolBlocks();
  for (const auto& File : Files) {
    EFI_HANDLE Image = nullptr;
    EXPECT_TRUE(EFI_ERROR(gBS->LoadImage(false, gImageHandle, nullptr, File.data(), File.size(), &Image)));
  }
  // Each refusal, however late in loading it comes, must free all that was allocated until then.
  EXPECT_EQ(LivePoolBlocks(), Blocks);
}

// Its entry point would lie in pages that the loader never wrote, where the earlier image's code still is.
TEST_F(Images, AnImageWithoutSectionsIsRefusedAndRunsNoOlderCode) {
  bool Ran = false;
  std::vector<UINT8> File = NativeImage([&Ran](EFI_HANDLE) { return Ran = true, EFI_SUCCESS; });
  // Loading and unloading the whole image first leaves its code behind in pages that the next load
  // may be given.
  ASSERT_EQ(gBS->UnloadImage(Load(File)), EFI_SUCCESS);

  File[sizeof(IMAGE_DOS_HEADER) + offsetof(IMAGE_NT_HEADERS64, FileHeader.NumberOfSections)] = 0;
  EFI_HANDLE Image = nullptr;
  const EFI_STATUS Status = gBS->LoadImage(false, gImageHandle, nullptr, File.data(), File.size(), &Image);
  // Started if it was accepted after all, so that Ran would show old code being run.
  if (!EFI_ERROR(Status)) {
    gBS->StartImage(Image, nullptr, nullptr);
  }
  EXPECT_EQ(Status, EFI_LOAD_ERROR);
  EXPECT_FALSE(Ran);
}

TEST_F(Images, ALoadFileDeviceDeliversAnImageAndBecomesItsDevice) {
  // Static, so that the protocol's function can use it without a capture, which a plain function
  // pointer could not hold.
  static const std::vector<UINT8> File = NativeImage(Succeed);
  static constexpr FixedDevicePath Card{PCI_ROOT_NODE, PciNode(3, 0)};
  static constexpr EFI_LOAD_FILE_PROTOCOL Loader{[](auto*, auto*, BOOLEAN, UINTN* Size, void* Buffer) {
    // Reports the full size in any case and compares the size that was passed in. The first call,
    // with too little room, thus learns how much to allocate, and the next one gets the data.
    if (std::exchange(*Size, File.size()) < File.size()) {
      return EFI_BUFFER_TOO_SMALL;
    }
    CopyMem(Buffer, File.data(), File.size());
    return EFI_SUCCESS;
  }};
  EFI_HANDLE Device = nullptr;
  InstallProtocols(Device, Card.Get(), &Loader);

  EFI_HANDLE Image = nullptr;
  ASSERT_EQ(gBS->LoadImage(true, gImageHandle, DevicePathForFile(Device, u"boot").get(), nullptr, 0, &Image),
            EFI_SUCCESS);
  EXPECT_EQ(InfoOf(Image)->DeviceHandle, Device);
  // Just the part behind the device's own path is kept as the file path.
  EXPECT_TRUE(DevicePathEqual(InfoOf(Image)->FilePath, DevicePathForFile(nullptr, u"boot").get()));
}

using ImagesOnDisk = StorageTest;

TEST_F(ImagesOnDisk, AreFoundThroughOneOrSeveralFileNodesAndNeverReadPastTheirEnd) {
  // A status that none of the failed loads below returns, so getting it back proves that the image
  // was found and has run.
  const std::vector<UINT8> Bytes = NativeImage([](EFI_HANDLE) { return EFI_NO_MEDIA; });
  const std::string File{Bytes.begin(), Bytes.end()};
  const RamDisk Disk{DiskImage::Fat({{"EFI/WHOLE.EFI", File}, {"EFI/CUT.EFI", File.substr(0, File.size() - 1)}})};
  Disk.Connect();
  const auto Boot = [&](const CHAR16* Name, const CHAR16* Below = nullptr) {
    const auto Second = Below != nullptr ? DevicePathForFile(nullptr, Below) : nullptr;
    // Without a second name, null is appended and the path has one file node. Otherwise directory
    // and file come in separate nodes, which must lead to the same file.
    const auto Path = DevicePathAppend(DevicePathForFile(Disk.FileSystem(), Name).get(), Second.get());
    EFI_HANDLE Image = nullptr;
    RETURN_IF_ERROR(gBS->LoadImage(true, gImageHandle, Path.get(), nullptr, 0, &Image));
    EXPECT_EQ(InfoOf(Image)->DeviceHandle, Disk.FileSystem());
    return gBS->StartImage(Image, nullptr, nullptr);
  };
  EXPECT_EQ(Boot(u"\\EFI\\WHOLE.EFI"), EFI_NO_MEDIA);
  EXPECT_EQ(Boot(u"\\EFI", u"WHOLE.EFI"), EFI_NO_MEDIA);
  // This file lacks just its last byte, which is enough for it to be refused. A directory, by
  // contrast, counts as not found.
  EXPECT_EQ(Boot(u"\\EFI\\CUT.EFI"), EFI_UNSUPPORTED);
  EXPECT_EQ(Boot(u"\\EFI"), EFI_NOT_FOUND);
  EXPECT_EQ(Boot(u"\\NONE.EFI"), EFI_NOT_FOUND);
}

TEST_F(Images, DriversOfTheVolumeRunOnceAndInOrder) {
  std::string Order;
  for (const char Name : {'b', 'a', 'c'}) {
    // Each driver reports failure, which must neither keep the next one from running nor have it
    // run again.
    const auto File = NativeImage([&Order, Name](EFI_HANDLE) { return Order += Name, EFI_ABORTED; }, DRIVER);
    // The letter becomes the first word of the file's GUID, by which the paths below name it. "c"
    // is an application, so the dispatcher passes it over, yet it can be loaded by its path.
    AddVolumeFile({static_cast<UINT32>(Name)}, Name == 'c' ? EFI_FV_FILETYPE_APPLICATION : EFI_FV_FILETYPE_DRIVER,
                  EFI_SECTION_PE32, File);
  }
  EXPECT_EQ(gDS->Dispatch(), EFI_SUCCESS);
  EXPECT_EQ(gDS->Dispatch(), EFI_NOT_FOUND);
  // The order in which the files were added, not that of their names.
  EXPECT_EQ(Order, "ba");

  EFI_HANDLE Image = nullptr;
  EXPECT_EQ(gBS->LoadImage(true, gImageHandle, VolumeFilePath({'c'}).get(), nullptr, 0, &Image), EFI_SUCCESS);
  EXPECT_EQ(gBS->LoadImage(true, gImageHandle, VolumeFilePath({'d'}).get(), nullptr, 0, &Image), EFI_NOT_FOUND);
}

TEST_F(Images, ASectionIsReadIntoANewOrTheCallersBuffer) {
  constexpr EFI_GUID NAME{1};
  AddVolumeFile(NAME, EFI_FV_FILETYPE_FREEFORM, EFI_SECTION_RAW, BytesOf("picture"));
  const auto* Volume = LocateProtocol<EFI_FIRMWARE_VOLUME2_PROTOCOL>();
  UINTN Size = 0;
  UINT32 Authentication = 0;
  void* Buffer = nullptr;
  // Instances count from 0, so 1 asks for a second section, which the file does not have.
  EXPECT_EQ(Volume->ReadSection(Volume, &NAME, EFI_SECTION_RAW, 1, &Buffer, &Size, &Authentication), EFI_NOT_FOUND);
  // A null buffer asks the service to allocate one.
  ASSERT_EQ(Volume->ReadSection(Volume, &NAME, EFI_SECTION_RAW, 0, &Buffer, &Size, &Authentication), EFI_SUCCESS);
  EXPECT_STREQ(static_cast<char*>(Buffer), "picture");

  char Small[4] = {};
  Buffer = Small;
  // Three bytes are copied and the fourth keeps its zero, which ends the string. Too small a
  // buffer is a warning, not an error, and Size then holds the full 8 bytes, the null of "picture"
  // included.
  Size = 3;
  EXPECT_EQ(Volume->ReadSection(Volume, &NAME, EFI_SECTION_RAW, 0, &Buffer, &Size, &Authentication),
            EFI_WARN_BUFFER_TOO_SMALL);
  EXPECT_STREQ(Small, "pic");
  EXPECT_EQ(Size, 8);
}

}  // namespace
