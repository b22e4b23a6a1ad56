// Parses OpenFirmware paths, and translates those of disks on the PCI bus.

#include "PlatformBdsLib/OfwPath.h"

#include <Library/DebugLib.h>
#include <Library/StringLib.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// A stretch of the file's text, without a terminator.
using OFW_SPAN = std::string_view;

// "/DriverName@UnitAddress", and perhaps ":DeviceArguments".
struct OFW_PATH_NODE {
  OFW_SPAN DriverName;
  OFW_SPAN UnitAddress;
  OFW_SPAN DeviceArguments = "";
};

constexpr UINTN LONGEST_DRIVER_NAME = 31;

// No translation looks at more nodes than these. Those that a path lacks have no name.
using OFW_PATH = std::array<OFW_PATH_NODE, 4>;

// Parsing

bool CharIsAlnum(CHAR8 Char) {
  return (Char >= '0' && Char <= '9') || (Char >= 'A' && Char <= 'Z') || (Char >= 'a' && Char <= 'z');
}

bool CharIsNamePunct(CHAR8 Char) {
  return Char == ',' || Char == '.' || Char == '_' || Char == '+' || Char == '-';
}

bool CharIsNameChar(CHAR8 Char) {
  return CharIsAlnum(Char) || CharIsNamePunct(Char);
}

bool CharIsUnitChar(CHAR8 Char) {
  return Char >= ' ' && Char <= '~' && Char != '/' && Char != '@' && Char != ':';
}

// Takes the mark and the run of characters behind it. Empty when either is missing.
OFW_SPAN TakeField(const CHAR8*& Cursor, CHAR8 Mark, bool (*Belongs)(CHAR8)) {
  if (*Cursor != Mark) {
    return {};
  }
  const CHAR8* Start = ++Cursor;
  while (Belongs(*Cursor)) {
    ++Cursor;
  }
  return {Start, Cursor};
}

EFI_STATUS ParseOfwNode(const CHAR8*& Cursor, OFW_PATH_NODE& Node, bool& IsFinal) {
  if (*Cursor == '\0') {
    return EFI_NOT_FOUND;
  }
  Node = {TakeField(Cursor, '/', CharIsNameChar), TakeField(Cursor, '@', CharIsUnitChar)};
  if (Node.DriverName.empty() || Node.DriverName.size() > LONGEST_DRIVER_NAME || Node.UnitAddress.empty()) {
    return EFI_INVALID_PARAMETER;
  }
  if (*Cursor == ':') {
    Node.DeviceArguments = TakeField(Cursor, ':', CharIsUnitChar);
    if (Node.DeviceArguments.empty()) {
      return EFI_INVALID_PARAMETER;
    }
  }
  IsFinal = *Cursor == '\n' || *Cursor == '\0';
  if (!IsFinal && *Cursor != '/') {
    return EFI_INVALID_PARAMETER;
  }
  Cursor += *Cursor == '\n' ? 1 : 0;
  DEBUG(ERRLVL_VERBOSE, "%a: DriverName=\"%.*a\" UnitAddress=\"%.*a\" DeviceArguments=\"%.*a\"\n", __func__,
        Node.DriverName.size(), Node.DriverName.data(), Node.UnitAddress.size(), Node.UnitAddress.data(),
        Node.DeviceArguments.size(), Node.DeviceArguments.data());
  return EFI_SUCCESS;
}

EFI_STATUS ParseOfwPath(const CHAR8*& Cursor, OFW_PATH& Path) {
  bool IsFinal = false;
  for (UINTN Index = 0; !IsFinal; ++Index) {
    OFW_PATH_NODE Discarded;
    RETURN_IF_ERROR(ParseOfwNode(Cursor, Index < Path.size() ? Path[Index] : Discarded, IsFinal));
  }
  return EFI_SUCCESS;
}

// Reads "1f,7". The elements of Result that the text does not reach keep their values.
EFI_STATUS ParseHexList(OFW_SPAN Text, std::span<UINT32> Result) {
  const auto* Next = Text.begin();
  for (UINT32& Element : Result) {
    const auto* First = Next;
    UINT64 Value = 0;
    for (; Next != Text.end() && CharIsHexDigit(*Next) && Value <= MAX_UINT32; ++Next) {
      Value = Value * 16 + InternalHexCharToUintn(*Next);
    }
    if (Next == First || Value > MAX_UINT32) {
      return EFI_INVALID_PARAMETER;
    }
    Element = static_cast<UINT32>(Value);
    if (Next == Text.end()) {
      return EFI_SUCCESS;
    }
    if (*Next++ != ',') {
      return EFI_INVALID_PARAMETER;
    }
  }
  return EFI_BUFFER_TOO_SMALL;
}

// Translation

// Such as a device and its function. The second is 0 when it is left out.
std::optional<std::array<UINT32, 2>> AddressPairOf(const OFW_PATH_NODE& Node) {
  std::array<UINT32, 2> Pair{};
  return EFI_ERROR(ParseHexList(Node.UnitAddress, Pair)) ? std::nullopt : std::optional{Pair};
}

// The address of a node that can only be the first or the second of its kind.
std::optional<UINT32> ZeroOrOneOf(const OFW_PATH_NODE& Node) {
  UINT32 Value = 0;
  return EFI_ERROR(ParseHexList(Node.UnitAddress, {&Value, 1})) || Value > 1 ? std::nullopt : std::optional{Value};
}

bool SpanEqualsString(OFW_SPAN Span, const CHAR8* String) {
  return Span == OFW_SPAN{String, AsciiStrLen(String)};
}

bool BeginsWithDrivers(const OFW_PATH& Path, std::initializer_list<const CHAR8*> Names) {
  return std::equal(Names.begin(), Names.end(), Path.begin(), [](const CHAR8* Name, const OFW_PATH_NODE& Node) {
    return SpanEqualsString(Node.DriverName, Name);
  });
}

EFI_STATUS TranslatePciNodes(const OFW_PATH& Path, CHAR16* Translated, UINTN& TranslatedSize) {
  const auto Pci = AddressPairOf(Path[1]);
  if (!Pci) {
    return EFI_UNSUPPORTED;
  }
  const auto Write = [&](const CHAR8* Format, auto... Values) {
    const UINTN Length =
        UnicodeFormatAsciiFmt(Translated, TranslatedSize * sizeof(CHAR16), Format, (*Pci)[0], (*Pci)[1], Values...);
    // A text that fills the buffer may have been cut.
    return Length + 1 < std::exchange(TranslatedSize, Length) ? EFI_SUCCESS : EFI_BUFFER_TOO_SMALL;
  };

  const auto Channel = ZeroOrOneOf(Path[2]);
  const auto Unit = ZeroOrOneOf(Path[3]);
  const auto TargetAndLun = AddressPairOf(Path[3]);
  if (BeginsWithDrivers(Path, {"pci", "ide", "drive", "disk"}) && Channel && Unit) {
    return Write("PciRoot(0x0)/Pci(0x%x,0x%x)/Ata(%a,%a,0x0)", *Channel == 0 ? "Primary" : "Secondary",
                 *Unit == 0 ? "Master" : "Slave");
  }
  if (BeginsWithDrivers(Path, {"pci", "isa", "fdc", "floppy"}) && Unit) {
    return Write("PciRoot(0x0)/Pci(0x%x,0x%x)/Floppy(0x%x)", *Unit);
  }
  // A virtio disk has no node of its own: its partitions follow the PCI function.
  if (BeginsWithDrivers(Path, {"pci", "scsi", "disk"})) {
    return Write("PciRoot(0x0)/Pci(0x%x,0x%x)/HD(");
  }
  if (BeginsWithDrivers(Path, {"pci", "scsi", "channel", "disk"}) && TargetAndLun) {
    return Write("PciRoot(0x0)/Pci(0x%x,0x%x)/Scsi(0x%x,0x%x)", (*TargetAndLun)[0], (*TargetAndLun)[1]);
  }
  return EFI_UNSUPPORTED;
}

}  // namespace

EFI_STATUS TranslateOfwPath(const CHAR8*& Cursor, CHAR16* Translated, UINTN& TranslatedSize) {
  OFW_PATH Path{};
  if (const EFI_STATUS Status = ParseOfwPath(Cursor, Path); EFI_ERROR(Status)) {
    DEBUG(ERRLVL_VERBOSE, Status == EFI_NOT_FOUND ? "%a: no more nodes\n" : "%a: parse error\n", __func__);
    return Status;
  }
  const EFI_STATUS Status = TranslatePciNodes(Path, Translated, TranslatedSize);
  if (EFI_ERROR(Status)) {
    DEBUG(ERRLVL_VERBOSE, Status == EFI_UNSUPPORTED ? "%a: unsupported\n" : "%a: buffer too small\n", __func__);
  } else {
    DEBUG(ERRLVL_VERBOSE, "%a: success: \"%s\"\n", __func__, Translated);
  }
  return Status;
}
