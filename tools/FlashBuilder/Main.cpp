// Makes a flash file from the reset code and the files of the boot volume:
//
//   FlashBuilder OUTPUT RESET-IMAGE KIND,GUID,PATH[,PPI-GUID...]...

#include <Library/BaseMemoryLib.h>
#include <Library/ByteReader.h>
#include <Library/FirmwareVolumeLib.h>
#include <Library/PeCoffLib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "Flash/Pack.h"
#include "Flash/VolumeBuilder.h"
#include "Reset/Layout.h"
#include "Reset/Unpack.h"

namespace {

using Flash::Blob;

// QEMU takes a flash file only in multiples of this.
constexpr UINTN FLASH_GRANULE = 64_KiB;
constexpr UINTN RESET_AREA_SIZE = FLASH_END - RESET_IMAGE_BASE;
constexpr UINT8 ERASED_FLASH = 0xFF;
constexpr UINT8 NEAR_JUMP = 0xE9;

// The kind decides more than the type: "peim" and "peim-sections" share a type, and
// Entry::HoldsSections keeps them apart.
const std::map<std::string, EFI_FV_FILETYPE> FILE_TYPES = {
    {"pei-core", EFI_FV_FILETYPE_PEI_CORE},     {"peim", EFI_FV_FILETYPE_PEIM},
    {"dxe-core", EFI_FV_FILETYPE_DXE_CORE},     {"driver", EFI_FV_FILETYPE_DRIVER},
    {"runtime-driver", EFI_FV_FILETYPE_DRIVER}, {"application", EFI_FV_FILETYPE_APPLICATION},
    {"raw", EFI_FV_FILETYPE_FREEFORM},          {"peim-sections", EFI_FV_FILETYPE_PEIM},
};

// The file holds a module's sections, which go into the volume as they are, however damaged.
constexpr std::string_view SECTIONS_KIND = "peim-sections";

struct Entry {
  EFI_FV_FILETYPE Type;
  EFI_GUID Name;
  std::string Path;
  std::vector<EFI_GUID> AwaitedPpis;
  bool HoldsSections = false;
};

void Require(bool Condition, const std::string& Complaint) {
  if (!Condition) {
    throw std::runtime_error{Complaint};
  }
}

// A missing file makes file_size throw, and a file that yields fewer bytes than its size fails the
// check below. An empty file gives an empty result.
Blob ReadFile(const std::string& Path) {
  Blob Data(std::filesystem::file_size(Path));
  std::ifstream Input{Path, std::ios::binary};
  Input.read(reinterpret_cast<char*>(Data.data()), std::ssize(Data));
  Require(Input.good(), "cannot read " + Path);
  return Data;
}

void WriteFile(const std::string& Path, const Blob& Data) {
  std::ofstream Output{Path, std::ios::binary};
  // Flushing before the check brings out errors that would otherwise show up only when the stream
  // closes.
  Output.write(reinterpret_cast<const char*>(Data.data()), std::ssize(Data)).flush();
  Require(Output.good(), "cannot write " + Path);
}

EFI_GUID ParseGuid(const std::string& Text) {
  Require(Text.size() == GUID_TEXT_LENGTH, "not a GUID: " + Text);
  return GuidFromText(Text.c_str());
}

Entry ParseEntry(const std::string& Argument) {
  std::vector<std::string> Fields;
  std::istringstream Text{Argument};
  // A path cannot contain a comma, since it would be split here. An empty field between two commas
  // is kept and then fails as a GUID, while a single comma at the very end adds no field.
  for (std::string Field; std::getline(Text, Field, ',');) {
    Fields.push_back(Field);
  }
  Require(Fields.size() >= 3 && FILE_TYPES.contains(Fields[0]), "not KIND,GUID,PATH: " + Argument);

  Entry Result{FILE_TYPES.at(Fields[0]), ParseGuid(Fields[1]), Fields[2], {}, Fields[0] == SECTIONS_KIND};
  for (const std::string& Ppi : std::span{Fields}.subspan(3)) {
    Result.AwaitedPpis.push_back(ParseGuid(Ppi));
  }
  return Result;
}

// The headers of an image that will run where it lies, which takes a file that is its own memory image.
IMAGE_NT_HEADERS64 InPlaceHeaders(Bytes Image, const std::string& Path) {
  ByteReader Reader{Image};
  const UINTN HeaderOffset = Reader.Read<IMAGE_DOS_HEADER>().PeHeaderOffset;
  Reader.Seek(HeaderOffset);
  const auto Headers = Reader.Read<IMAGE_NT_HEADERS64>();
  Require(Headers.Signature == IMAGE_NT_SIGNATURE && Headers.Magic == IMAGE_PE32_PLUS_MAGIC, Path + " is not PE32+");

  // The section table begins behind the optional header, whose size the file states itself.
  Reader.Seek(HeaderOffset + IMAGE_OPTIONAL_HEADER_OFFSET + Headers.FileHeader.SizeOfOptionalHeader);
  for (UINTN Index = 0; Index < Headers.FileHeader.NumberOfSections; ++Index) {
    const auto Section = Reader.Read<IMAGE_SECTION_HEADER>();
    // Nothing copies the sections to their places, so file offsets must equal memory offsets. The
    // raw size must cover the virtual one, as nobody would clear the rest.
    Require(Section.PointerToRawData == Section.VirtualAddress && Section.SizeOfRawData >= Section.VirtualSize,
            Path + " cannot run in place");
  }
  Require(!Reader.Overran() && Headers.SizeOfImage <= Image.size(), Path + " is cut short");
  return Headers;
}

class BootVolume {
 public:
  void Add(const Entry& File) {
    const Blob Contents = ReadFile(File.Path);
    if (File.HoldsSections) {
      Builder.Add({File.Name, File.Type, Contents});
      return;
    }
    std::vector<Blob> Sections;
    // PEI modules run from the volume itself, so their image data must lie at its section
    // alignment. The padding is worked out from the volume's present size and has to be the file's
    // first section.
    if (File.Type == EFI_FV_FILETYPE_PEI_CORE || File.Type == EFI_FV_FILETYPE_PEIM) {
      Sections = Builder.PaddingFor(InPlaceHeaders(Contents, File.Path).SectionAlignment);
    }
    Sections.push_back(
        Flash::Section(File.Type == EFI_FV_FILETYPE_FREEFORM ? EFI_SECTION_RAW : EFI_SECTION_PE32, Contents));
    // The dependency expression goes behind the image, where it cannot shift the aligned data.
    if (!File.AwaitedPpis.empty()) {
      Sections.push_back(Flash::Section(EFI_SECTION_PEI_DEPEX, Flash::WaitForAll(File.AwaitedPpis)));
    }
    Builder.Add({File.Name, File.Type, Flash::Sections(Sections)});
  }

  // The volume, and where the foundation's entry point lies once it is unpacked.
  std::pair<Blob, UINT32> Finish() const {
    // The header claims the full size of the boot volume, while the vector holds just the used
    // part and its erased tail.
    Blob Volume = Builder.Finish(BOOT_VOLUME_SIZE);
    Require(Volume.size() + UNPACK_STEP_SIZE <= BOOT_VOLUME_SIZE, "the files do not fit the boot volume");
    const UINT32 FoundationEntry = RelocateFoundation(Volume);
    return {std::move(Volume), FoundationEntry};
  }

 private:
  // The foundation relocates its modules, but nothing runs before it that could relocate the foundation, nor look for
  // it. Gives the first one's entry point, or 0 when there is none.
  static UINT32 RelocateFoundation(Blob& Volume) {
    UINT32 FirstEntry = 0;
    const auto& Header = *reinterpret_cast<const EFI_FIRMWARE_VOLUME_HEADER*>(Volume.data());
    // The volume's header claims more than the vector holds, so the search relies on the erased
    // tail to stop it in time.
    for (const EFI_FFS_FILE_HEADER& File : FilesOf(Header, EFI_FV_FILETYPE_PEI_CORE)) {
      const Bytes Image = FfsSectionFind(File, EFI_SECTION_PE32).value();
      // The offset in the volume is also the offset from BOOT_VOLUME_BASE after unpacking, which
      // gives the address to relocate to.
      const UINTN Offset = Image.data() - Volume.data();
      const EFI_STATUS Status =
          PeCoffImageRebase(std::span{Volume}.subspan(Offset, Image.size()), BOOT_VOLUME_BASE + Offset);
      Require(!EFI_ERROR(Status), "cannot relocate the PEI foundation");
      if (FirstEntry == 0) {
        FirstEntry = BOOT_VOLUME_BASE + Offset + InPlaceHeaders(Image, "the PEI foundation").AddressOfEntryPoint;
      }
    }
    return FirstEntry;
  }

  Flash::VolumeBuilder Builder;
};

// Lays out the flash from its start as packed volume, erased fill, reset image, erased fill and
// trailer. Addresses are reckoned back from the end of the flash, so the trailer must come out as
// the very last bytes.
Blob AssembleFlash(const Blob& Volume, UINT32 FoundationEntry, const std::string& ResetPath) {
  const Blob Reset = ReadFile(ResetPath);
  const IMAGE_NT_HEADERS64 Headers = InPlaceHeaders(Reset, ResetPath);
  // The reset image is copied unchanged, without relocation, so it must already be linked for this
  // address.
  Require(Headers.ImageBase == RESET_IMAGE_BASE, ResetPath + " is not linked for its place in the flash");
  Require(Reset.size() + sizeof(FLASH_TRAILER) <= RESET_AREA_SIZE, ResetPath + " is too large");

  Blob Rom = Flash::Pack(Volume);
  // Fills up so that the reset area ends on a granule. If that area were 16 KiB, a packed volume
  // of 100 KiB would make 116, rounded up to 128, and the fill would end at 112 KiB.
  Rom.resize(AlignUp(Rom.size() + RESET_AREA_SIZE, FLASH_GRANULE) - RESET_AREA_SIZE, ERASED_FLASH);
  Flash::Append(Rom, Reset);
  Rom.resize(AlignUp(Rom.size(), FLASH_GRANULE) - sizeof(FLASH_TRAILER), ERASED_FLASH);

  // A near jump counts from the byte behind it, which is where Unused begins. The distance is cut
  // to 16 bits, so a target 0x200 bytes before that point becomes 0xFE00.
  const UINTN BehindJump = FLASH_TRAILER_ADDRESS + offsetof(FLASH_TRAILER, Unused);
  // Rom still lacks the trailer here, so its size is the distance from the trailer back to the
  // packed volume at the start. Appending the trailer first would make that address wrong.
  const FLASH_TRAILER Trailer{
      .PackedVolumeAddress = static_cast<UINT32>(FLASH_TRAILER_ADDRESS - Rom.size()),
      .FoundationEntry = FoundationEntry,
      .JumpOpcode = NEAR_JUMP,
      .JumpDistance = static_cast<UINT16>(RESET_IMAGE_BASE + Headers.AddressOfEntryPoint - BehindJump),
  };
  Flash::Append(Rom, BytesOf(Trailer));
  return Rom;
}

}  // namespace

// Files enter the volume in the order of their arguments. The output is opened after everything
// has been assembled, so a failure before that leaves an existing file as it was. Failed checks
// arrive in the handler below as exceptions and give exit code 1.
int main(int ArgumentCount, char** ArgumentValues) try {
  const std::vector<std::string> Arguments{ArgumentValues + 1, ArgumentValues + ArgumentCount};
  Require(Arguments.size() >= 2, "usage: FlashBuilder OUTPUT RESET-IMAGE KIND,GUID,PATH[,PPI-GUID...]...");
  BootVolume Volume;
  for (const std::string& Argument : std::span{Arguments}.subspan(2)) {
    Volume.Add(ParseEntry(Argument));
  }
  const auto [Files, FoundationEntry] = Volume.Finish();
  WriteFile(Arguments[0], AssembleFlash(Files, FoundationEntry, Arguments[1]));
  return 0;
} catch (const std::exception& Failure) {
  std::fprintf(stderr, "FlashBuilder: %s\n", Failure.what());
  return 1;
}
