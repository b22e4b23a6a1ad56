/*
 * Keeps a disk image in an anonymous memory file and lets command line tools work on it through
 * its descriptor's path. The factories size an image, have a tool fill it and hand it over by
 * move, while Read and Write reach single bytes directly. Commands go through Run, and MustRun
 * turns their failure into a test failure.
 */
#include "Support/DiskImage.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

// The tools inherit the descriptor, so the image needs no name and leaves nothing behind.
DiskImage::DiskImage(UINT64 Size) : Descriptor{memfd_create("disk", 0)} {
  EXPECT_EQ(ftruncate(Descriptor, static_cast<off_t>(Size)), 0);
}

// The source is left with -1, so its destructor cannot close the descriptor that now belongs to
// this object.
DiskImage::DiskImage(DiskImage&& Other) noexcept : Descriptor{std::exchange(Other.Descriptor, -1)} {}

DiskImage::~DiskImage() {
  close(Descriptor);
}

DiskImage DiskImage::Fat(const FileTree& Files, int Bits, const std::string& Label) {
  // The cluster count decides the FAT type: below 4085 is FAT12, and from 65525 on it is FAT32.
  // With one 512-byte sector per cluster, 2 MiB has at most 4096 clusters, which the tables and
  // root directory bring under the limit. Other values of Bits make at() throw.
  const std::map<int, UINT64> Sizes{{12, 2_MiB}, {16, 4_MiB}, {32, 34_MiB}};
  DiskImage Image{Sizes.at(Bits)};
  Image.MustRun("mkfs.fat -s 1 -F " + std::to_string(Bits) + (Label.empty() ? "" : " -n '" + Label + "'") + " $IMG");
  Image.AddFiles(Files);
  return Image;
}

DiskImage DiskImage::Gpt(const DiskImage& Volume) {
  // One extra MiB precedes the partition and one follows it, with room for the backup table.
  // Sector 2048 times 512 is the 1 MiB at which the volume is written below.
  DiskImage Image{Volume.Size() + 2_MiB};
  Image.MustRun("sgdisk -n 1:2048:+" + std::to_string(Volume.Size() / 512) + " -t 1:ef00 $IMG");
  Image.Write(1_MiB, Volume.Contents());
  return Image;
}

DiskImage DiskImage::Cd(const DiskImage& Volume) {
  DiskImage Image;
  Image.MustRun("Tree=$(mktemp -d) && trap 'rm -r $Tree' EXIT && cp " + Volume.Path() +
                " $Tree/boot.img && xorriso -as mkisofs -e boot.img -no-emul-boot $Tree 2>/dev/null >$IMG");
  return Image;
}

DiskImage DiskImage::Copy() const {
  DiskImage Image;
  Image.MustRun("cp " + Path() + " $IMG");
  return Image;
}

UINT64 DiskImage::Size() const {
  return lseek(Descriptor, 0, SEEK_END);
}

std::string DiskImage::Read(UINT64 Offset, UINT64 Length) const {
  std::string Data(Length, 0);
  EXPECT_EQ(pread(Descriptor, Data.data(), Length, static_cast<off_t>(Offset)), static_cast<ssize_t>(Length));
  return Data;
}

void DiskImage::Write(UINT64 Offset, std::string_view Data) const {
  EXPECT_EQ(pwrite(Descriptor, Data.data(), Data.size(), static_cast<off_t>(Offset)), std::ssize(Data));
}

std::string DiskImage::Path() const {
  return "/dev/fd/" + std::to_string(Descriptor);
}

std::optional<std::string> DiskImage::Run(const std::string& Command) const {
  const std::string Line = "export PATH=$PATH:/usr/sbin:/sbin LC_ALL=C.UTF-8; IMG=" + Path() + "; " + Command;
  FILE* Pipe = popen(Line.c_str(), "r");
  std::string Output;
  std::array<char, 4_KiB> Chunk;
  while (const size_t Count = fread(Chunk.data(), 1, Chunk.size(), Pipe)) {
    Output.append(Chunk.data(), Count);
  }
  // The shell's exit status decides, so output printed before a failure is dropped.
  return pclose(Pipe) == 0 ? std::optional{Output} : std::nullopt;
}

void DiskImage::MustRun(const std::string& Command) const {
  EXPECT_TRUE(Run(Command)) << Command;
}

void DiskImage::AddFiles(const FileTree& Files) const {
  for (const auto& [Name, Data] : Files) {
    for (size_t Slash = Name.find('/'); Slash != std::string::npos; Slash = Name.find('/', Slash + 1)) {
      // For "EFI/BOOT/X" this makes "EFI", then "EFI/BOOT". A failure is ignored because the
      // directory may exist already.
      Run("mmd -D s -i $IMG '::" + Name.substr(0, Slash) + "' 2>/dev/null");
    }
    const DiskImage Source;
    Source.Write(0, Data);
    MustRun("mcopy -o -i $IMG - '::" + Name + "' <" + Source.Path());
  }
}

std::optional<std::string> DiskImage::ReadFile(const std::string& Name, UINT64 VolumeOffset) const {
  return Run("mtype -i $IMG@@" + std::to_string(VolumeOffset) + " '::" + Name + "' 2>/dev/null");
}

// The first line is the tool's version, and the last one a summary.
std::string DiskImage::Faults() const {
  // The pipeline has the status of sed, so the complaints survive a nonzero exit of fsck.fat.
  return Run("fsck.fat -n $IMG 2>&1 | sed -e '1{/^fsck.fat [0-9]/d}' -e '${/ files, /d}'").value_or("no fsck.fat");
}
