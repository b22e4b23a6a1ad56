// A disk or CD is searched for partitions, and each FAT volume on it is listed, read and written, and then found
// again.
//
// The first piece of an input describes the medium. Each further one is an offset and the bytes that lie there.
#include <Library/ByteReader.h>
#include <Library/MathLib.h>

#include "Fuzz.h"
#include "Support/StorageTest.h"

namespace {

using Fuzz::Blob;

constexpr UINT32 BLOCK = 512;
constexpr UINT32 GPT_OFFSET = BLOCK;
constexpr UINT32 MAX_DISK_SIZE = 40_MiB;

// Directories can contain each other, and files can be far larger than the input.
constexpr UINTN MAX_VOLUMES = 3;
constexpr UINTN MAX_DEPTH = 3;
constexpr UINTN MAX_ENTRIES = 8;
constexpr UINTN MAX_READ = 70_KiB;

struct [[gnu::packed]] MEDIUM {
  UINT32 Size;
  UINT8 Kind;
};

// Zero entries are cheap to write and slow to sum, so a large table stays as it is.
void ResealGpt(const DiskImage& Image) {
  constexpr UINT64 HEADER_SIZE = 12, HEADER_CRC = 16, ENTRIES_LBA = 72, COUNT = 80, ENTRY_SIZE = 84, ENTRIES_CRC = 88;
  const std::string Header = Image.Read(GPT_OFFSET, BLOCK);
  const auto Field = [&](UINT64 Offset) -> UINT64 { return UnalignedRead32(&Header[Offset]); };
  const auto Seal = [&](UINT64 CrcField, UINT64 Offset, UINT64 Size) {
    if (Size <= 16_KiB && RangeFits(Offset, Size, Image.Size())) {
      Image.Patch(GPT_OFFSET + CrcField, UINT32{0});
      Image.Patch(GPT_OFFSET + CrcField, Crc32(BytesAt(Image.Read(Offset, Size).data(), Size)));
    }
  };
  if (Header.starts_with("EFI PART")) {
    Seal(ENTRIES_CRC, Field(ENTRIES_LBA) * BLOCK, Field(COUNT) * Field(ENTRY_SIZE));
    Seal(HEADER_CRC, GPT_OFFSET, Field(HEADER_SIZE));
  }
}

DiskImage Unpacked(UINT32 Size, std::span<const Blob> Runs) {
  DiskImage Image{Size};
  for (const Blob& Run : Runs) {
    ByteReader Reader{Run};
    if (const UINT32 Offset = Reader.Read<UINT32>(); RangeFits(Offset, Reader.Remaining(), Size)) {
      Image.Write(Offset, {reinterpret_cast<const char*>(Reader.Rest().data()), Reader.Remaining()});
    }
  }
  ResealGpt(Image);
  return Image;
}

// Keeps the stretches that are not all zeros.
Blob Packed(const DiskImage& Image, RamDisk::Kind Kind = RamDisk::Kind::Disk) {
  const std::string Contents = Image.Contents() + std::string(BLOCK, 0);
  const std::string Gap(32, 0);
  std::vector<Blob> Pieces{
      Fuzz::Concatenated({BytesOf(MEDIUM{static_cast<UINT32>(Image.Size()), static_cast<UINT8>(Kind)})})};
  for (UINTN Start = 0, End = 0; (Start = Contents.find_first_not_of('\0', End)) != std::string::npos;) {
    End = Contents.find(Gap, Start) + Gap.size() / 2;
    Pieces.push_back(Fuzz::Concatenated({BytesOf(static_cast<UINT32>(Start)), BytesAt(&Contents[Start], End - Start)}));
  }
  return Fuzz::Joined(Pieces);
}

// One primary partition, and a logical one that holds the volume.
DiskImage Mbr(const DiskImage& Volume) {
  const auto Blocks = static_cast<UINT32>(Volume.Size() / BLOCK);
  DiskImage Image{Volume.Size() + 8 * BLOCK};
  const auto Enter = [&](UINT32 Lba, UINT32 Slot, UINT32 Type, UINT32 Start, UINT32 Count) {
    Image.Patch(Lba * BLOCK + 446 + Slot * 16, std::array{0U, Type, Start, Count});
    Image.Patch(Lba * BLOCK + 510, UINT16{0xAA55});
  };
  Enter(0, 0, 0x83, 1, 1);
  Enter(0, 1, 0x05, 2, Blocks + 6);
  Enter(2, 1, 0x05, 2, Blocks + 4);
  Enter(4, 0, 0x01, 4, Blocks);
  Image.Write(8 * BLOCK, Volume.Contents());
  return Image;
}

// A table whose two entries of 512 KiB run into the partition, sealed as a tool would seal it.
DiskImage OverreachingGpt(const DiskImage& Volume) {
  DiskImage Image = DiskImage::Gpt(Volume);
  Image.Patch(GPT_OFFSET + 80, std::array<UINT32, 2>{2, 512_KiB});
  Image.Patch(GPT_OFFSET + 88, Crc32(BytesAt(Image.Read(2 * BLOCK, 1_MiB).data(), 1_MiB)));
  ResealGpt(Image);
  return Image;
}

// A short name with bytes that no name may hold, beside the name that it nearly spells.
DiskImage OddShortName() {
  DiskImage Image = DiskImage::Fat({{"NVVARS", std::string(600, 0)}, {"ODD", std::string(600, 0)}});
  Image.Write(Image.Contents().find("ODD        "), std::string_view{"NVVARS   \0\xCD", 11});
  return Image;
}

void ReadSome(const FilePtr& File) {
  static UINT8 Buffer[MAX_READ];
  for (UINTN Size : {UINTN{100}, MAX_READ}) {
    FileDataRead(File.get(), &Size, Buffer);
  }
}

// Appends to the file, cuts it short under a new name, and deletes it.
void Change(FilePtr File) {
  WriteAt(File, EFI_FILE_END_POSITION, Pattern(700));
  if (const PoolPtr<EFI_FILE_INFO> Info{FileInfoGet(File.get())}) {
    Info->FileSize = std::min<UINT64>(Info->FileSize / 2, MAX_READ);
    Info->FileName[0] = Info->FileName[0] != 0 ? u'+' : 0;
    FileInfoSet(File.get(), Info.get());
  }
  EFI_FILE_PROTOCOL* Doomed = File.release();
  Doomed->Delete(Doomed);
}

void Walk(const FilePtr& Directory, UINT64 Mode, UINTN Depth = 1) {
  for (UINTN Count = 0; Count < MAX_ENTRIES; ++Count) {
    alignas(EFI_FILE_INFO) UINT8 Buffer[1_KiB];
    const auto& Entry = reinterpret_cast<EFI_FILE_INFO&>(Buffer);
    if (UINTN Size = sizeof(Buffer); EFI_ERROR(FileDataRead(Directory.get(), &Size, Buffer)) || Size == 0) {
      return;
    }
    FilePtr File;
    if (Entry.FileName[0] == u'.' || EFI_ERROR(FileOpen(Directory.get(), Entry.FileName, Mode, File))) {
      continue;
    }
    if ((Entry.Attribute & EFI_FILE_DIRECTORY) == 0) {
      ReadSome(File);
    } else if (Depth < MAX_DEPTH) {
      Walk(File, Mode, Depth + 1);
    }
    if (Mode == MODE_WRITE) {
      Change(std::move(File));
    }
  }
}

void Use(EFI_HANDLE Volume) {
  FilePtr Root;
  if (EFI_ERROR(FileOpenRoot(Volume, Root))) {
    return;
  }
  PoolBuffer{}.Fill(
      [&](UINTN* Size, void* Buffer) { return Root->GetInfo(Root.get(), &EFI_FILE_SYSTEM_INFO::Guid, Size, Buffer); });
  Walk(Root, EFI_FILE_MODE_READ);

  // However damaged the volume is, a write that it accepts can be read back.
  const std::string Data = Pattern(1500);
  for (const std::u16string Name : {u"\\NvVars", u"\\EFI\\..\\EFI\\A new file with a long name"}) {
    if (WriteFile(Volume, Name, Data) == EFI_SUCCESS) {
      EXPECT_TRUE(ReadFile(Volume, Name).value_or("").starts_with(Data));
    }
  }
  if (EFI_FILE_PROTOCOL* Made = nullptr;
      !EFI_ERROR(Root->Open(Root.get(), &Made, u"New", MODE_CREATE, EFI_FILE_DIRECTORY))) {
    FileClose(Made);
  }
  Root->SetPosition(Root.get(), 0);
  Walk(Root, MODE_WRITE);
}

}  // namespace

void Fuzz::Prepare() {
  Start<StorageTest>();
}

// The files hold zeros, which take no room in an input.
std::vector<Blob> Fuzz::Seeds() {
  const FileTree Files{{"EFI/BOOT/BOOTX64.EFI", std::string(1500, 0)}, {"A name in two pieces", std::string(600, 0)}};
  const DiskImage Small = DiskImage::Fat(Files, 12, "LABEL");
  return {Packed(Small),
          Packed(DiskImage::Fat(Files, 16)),
          Packed(DiskImage::Fat(Files, 32)),
          Packed(Mbr(Small)),
          Packed(DiskImage::Gpt(Small)),
          Packed(DiskImage::Cd(Small), RamDisk::Kind::Cd),
          Packed(OverreachingGpt(Small)),
          Packed(OddShortName())};
}

void Fuzz::Run(Bytes Input) {
  const std::vector<Blob> All = Pieces(Input);
  const auto Medium = ByteReader{All.front()}.Read<MEDIUM>();
  const UINT32 Size = AlignDown(std::clamp<UINT32>(Medium.Size, 2_KiB, MAX_DISK_SIZE), BLOCK);
  const RamDisk Disk{Unpacked(Size, std::span{All}.subspan(1)), static_cast<RamDisk::Kind>(Medium.Kind % 3)};
  Disk.Connect();
  std::vector<EFI_HANDLE> Volumes = Disk.FileSystems();
  const UINTN Found = Volumes.size();
  Volumes.resize(std::min(Volumes.size(), MAX_VOLUMES));
  std::ranges::for_each(Volumes, Use);

  // What the volumes took must not cost the next start any of them.
  Disk.Disconnect();
  Disk.Connect();
  EXPECT_EQ(Disk.FileSystems().size(), Found);
  Disk.Disconnect();
}
