// A disk image in memory, which the real disk tools make and inspect.
#pragma once

#include <Base.h>

#include <map>
#include <optional>
#include <string>

// Contents by path, with slashes: {{"EFI/BOOT/BOOTX64.EFI", Loader}}. Directories are made as needed.
using FileTree = std::map<std::string, std::string>;

class DiskImage {
 public:
  explicit DiskImage(UINT64 Size = 0);
  DiskImage(DiskImage&& Other) noexcept;
  ~DiskImage();

  // One volume that fills the image. Bits is 12, 16 or 32, and picks a small size that suits it.
  static DiskImage Fat(const FileTree& Files = {}, int Bits = 12, const std::string& Label = "");

  // The volume as the only partition, from 1 MiB on.
  static DiskImage Gpt(const DiskImage& Volume);

  // A disc with the volume as its UEFI boot image.
  static DiskImage Cd(const DiskImage& Volume);

  DiskImage Copy() const;

  UINT64 Size() const;
  std::string Read(UINT64 Offset, UINT64 Length) const;
  std::string Contents() const { return Read(0, Size()); }
  void Write(UINT64 Offset, std::string_view Data) const;

  template <typename T>
  void Patch(UINT64 Offset, T Value) const {
    Write(Offset, {reinterpret_cast<const char*>(&Value), sizeof(Value)});
  }

  // Runs a shell command in which $IMG names this image. Gives what it printed, or nothing when it failed.
  std::optional<std::string> Run(const std::string& Command) const;
  std::string Path() const;

  // These three are for a volume that fills the image; ReadFile also for one at an offset.
  void AddFiles(const FileTree& Files) const;
  std::optional<std::string> ReadFile(const std::string& Name, UINT64 VolumeOffset = 0) const;

  // What fsck.fat has to complain about.
  std::string Faults() const;

 private:
  void MustRun(const std::string& Command) const;

  int Descriptor;
};
