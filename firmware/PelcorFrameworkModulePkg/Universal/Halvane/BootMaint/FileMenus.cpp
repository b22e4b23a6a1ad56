// Listing volumes and directories. No file stays open between two listings.

#include "Halvane/BootMaint/FileMenus.h"

#include <Library/FileHandleLib.h>
#include <Library/GenericBdsLib/DisplayText.h>
#include <Library/ProtocolLib.h>
#include <Protocol/BlockIo.h>
#include <Protocol/LegacyBios.h>
#include <Protocol/LoadFile.h>

#include <string_view>

#include "Halvane/BootMaint/Library.h"

namespace Halvane {
namespace {

constexpr UINTN LONGEST_ROOT_TEXT = 239;
constexpr UINTN DIRECTORY_ENTRY_SIZE = 1112;

// A drive learns of a changed medium only when it is read.
EFI_STATUS RefreshRemovableMedia() {
  for (auto [Handle, BlockIo] : HandlesWith<EFI_BLOCK_IO_PROTOCOL>()) {
    if (BlockIo->Media->RemovableMedia == 0) {
      continue;
    }
    const PoolBuffer Block{BlockIo->Media->BlockSize};
    if (!Block) {
      return EFI_OUT_OF_RESOURCES;
    }
    BlockIo->ReadBlocks(BlockIo, BlockIo->Media->MediaId, 0, Block.Size(), Block.Data());
  }
  return EFI_SUCCESS;
}

const CHAR16* VolumeNameOf(const PoolBuffer& Label) {
  if (!Label) {
    return u"NO FILE SYSTEM INFO";
  }
  return *Label.Text<CHAR16>() != 0 ? Label.Text<CHAR16>() : u"NO VOLUME LABEL";
}

EFI_STATUS AddFileItem(FileMenu& Menu, PoolString Text, BMM_FILE_CTX File) {
  if (!File.FileDevicePath || !File.PathName) {
    return EFI_OUT_OF_RESOURCES;
  }
  return MenuItemCreate(Menu, {std::move(Text)}, std::move(File));
}

template <typename... Texts>
PoolString RootText(const CHAR16* Format, Texts... Values) {
  CHAR16 Text[LONGEST_ROOT_TEXT + 1];
  UnicodeFormat(Text, sizeof(Text), Format, Values...);
  return StrClone(Text);
}

BMM_FILE_CTX FileOnVolume(EFI_HANDLE Volume, PoolString PathName, bool IsDirectory) {
  return {.DeviceHandle = Volume,
          .FileDevicePath = PathName ? DevicePathForFile(Volume, PathName.get()) : nullptr,
          .PathName = std::move(PathName),
          .DirectoryFlag = IsDirectory};
}

EFI_STATUS AddBootDevice(FileMenu& Menu, const CHAR16* Format, const EFI_DEVICE_PATH_PROTOCOL* Path, bool IsLegacy) {
  return AddFileItem(Menu, RootText(Format, DevicePathToDisplayText(Path).get()),
                     {.FileDevicePath = DevicePathDuplicate(Path),
                      .PathName = DevicePathToDisplayText(Path),
                      .LegacyBootFlag = IsLegacy});
}

EFI_STATUS AddFileSystems(FileMenu& Menu) {
  for (EFI_HANDLE Volume : HandleList{EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid}) {
    if (const FilePtr Root = VolumeRootOpen(Volume)) {
      const PoolString Device = DevicePathToDisplayText(DevicePathOfHandle(Volume));
      PoolString Text = RootText(u"%s, [%s]", VolumeNameOf(VolumeLabelFetch(Root.get())), Device.get());
      RETURN_IF_ERROR(AddFileItem(Menu, std::move(Text), FileOnVolume(Volume, StrClone(u"\\"), true)));
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS AddLoadFileDevices(FileMenu& Menu) {
  for (EFI_HANDLE Device : HandleList{EFI_LOAD_FILE_PROTOCOL::Guid}) {
    if (const EFI_DEVICE_PATH_PROTOCOL* Path = DevicePathOfHandle(Device)) {
      RETURN_IF_ERROR(AddBootDevice(Menu, u"Load File [%s]", Path, /*IsLegacy=*/false));
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS AddLegacyRoots(FileMenu& Menu) {
  if (LocateProtocol<LEGACY_BIOS_SERVICES_PROTOCOL>() == nullptr) {
    return EFI_SUCCESS;
  }
  for (UINT16 Type = BBS_TYPE_FLOPPY; Type <= BBS_TYPE_EMBEDDED_NETWORK; ++Type) {
    constexpr CHAR8 NO_DESCRIPTION = '\0';
    BBS_BBS_DEVICE_PATH Node{.DeviceType = Type};
    Node.Header.Length += sizeof(NO_DESCRIPTION);
    RETURN_IF_ERROR(
        AddBootDevice(Menu, u"Boot Legacy [%s]", FixedDevicePath{Node, NO_DESCRIPTION}.Get(), /*IsLegacy=*/true));
  }
  return EFI_SUCCESS;
}

// One pass over the open directory, for its directories or for its files.
EFI_STATUS AddEntries(FileMenu& Menu, const BMM_FILE_CTX& Directory, EFI_FILE_PROTOCOL* Opened, bool Directories) {
  const PoolBuffer Buffer{DIRECTORY_ENTRY_SIZE};
  if (!Buffer) {
    return EFI_OUT_OF_RESOURCES;
  }
  const EFI_FILE_INFO& Entry = *Buffer.As<EFI_FILE_INFO>();
  const auto ReadEntry = [&] {
    UINTN Size = Buffer.Size();
    return !EFI_ERROR(FileDataRead(Opened, &Size, Buffer.Data())) && Size != 0;
  };
  for (Opened->SetPosition(Opened, 0); ReadEntry();) {
    const bool IsDirectory = (Entry.Attribute & EFI_FILE_DIRECTORY) != 0;
    if (IsDirectory == Directories && (IsDirectory || NameHasEfiExtension(Entry.FileName))) {
      PoolString PathName = PathNameJoin(Directory.PathName.get(), Entry.FileName);
      RETURN_IF_ERROR(AddFileItem(Menu, PoolFormat(IsDirectory ? u"<%s>" : u"%s", Entry.FileName),
                                  FileOnVolume(Directory.DeviceHandle, std::move(PathName), IsDirectory)));
    }
  }
  return EFI_SUCCESS;
}

std::u16string_view WithoutLastName(std::u16string_view Path) {
  return {Path.data(), Path.empty() ? 0 : Path.rfind(u'\\')};
}

}  // namespace

EFI_STATUS FsRootMenuBuild(FileMenu& Menu) {
  MenuFree(Menu);
  RETURN_IF_ERROR(RefreshRemovableMedia());
  RETURN_IF_ERROR(AddFileSystems(Menu));
  RETURN_IF_ERROR(AddLoadFileDevices(Menu));
  return AddLegacyRoots(Menu);
}

EFI_STATUS DirListMenuBuild(FileMenu& Menu, const BMM_FILE_CTX& Directory) {
  MenuFree(Menu);
  FilePtr Opened;
  RETURN_IF_ERROR(FileOpenOnVolume(Directory.DeviceHandle, Directory.PathName.get(), EFI_FILE_MODE_READ, Opened));
  const PoolPtr<EFI_FILE_INFO> Info = FileInfoFetch(Opened.get());
  if (!Info) {
    return EFI_NOT_FOUND;
  }
  if ((Info->Attribute & EFI_FILE_DIRECTORY) == 0) {
    return EFI_INVALID_PARAMETER;
  }
  RETURN_IF_ERROR(AddEntries(Menu, Directory, Opened.get(), /*Directories=*/true));
  return AddEntries(Menu, Directory, Opened.get(), /*Directories=*/false);
}

PoolString PathNameJoin(const CHAR16* Directory, const CHAR16* Name) {
  std::u16string_view Parent{Directory};
  if (Parent.ends_with(u"\\..")) {
    Parent = WithoutLastName(WithoutLastName(Parent));
  } else if (Parent.ends_with(u"\\.") || Parent == u"\\") {
    Parent = WithoutLastName(Parent);
  }
  PoolString Joined = PoolNewArray<CHAR16>(Parent.size() + std::size(u"\\") + StrLen(Name));
  if (Joined) {
    *std::ranges::copy(Parent, Joined.get()).out = u'\\';
    StrAppend(Joined.get(), Name);
  }
  return Joined;
}

bool NameHasEfiExtension(const CHAR16* Name) {
  constexpr std::u16string_view EXTENSION = u".EFI";
  const CHAR16* End = Name + StrLen(Name);
  const auto Matches = [](CHAR16 Char, CHAR16 Wanted) { return CharUpcase(Char) == Wanted; };
  return std::search(Name, End, EXTENSION.begin(), EXTENSION.end(), Matches) != End;
}

}  // namespace Halvane
