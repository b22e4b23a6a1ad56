// The legacy BIOS's table of devices, and what each of them is called.

#include <Library/GenericBdsLib/Legacy.h>
#include <Library/ProtocolLib.h>

namespace {

constexpr UINTN MAX_OWN_NAME_LENGTH = 32;

// The table has fixed places for drives: those of the two IDE channels, and then those of further controllers.
constexpr UINTN FIRST_IDE_INDEX = 1;
constexpr const CHAR16* IDE_POSITION_FORMATS[] = {u"Primary Master %s", u"Primary Slave %s", u"Secondary Master %s",
                                                  u"Secondary Slave %s"};
constexpr UINTN FIRST_NUMBERED_INDEX = 5;
constexpr UINTN LAST_NUMBERED_INDEX = 16;

// Stored options are recognised by their descriptions, so the two odd spellings must stay.
constexpr std::pair<UINT16, const CHAR16*> TYPE_WORDS[] = {
    {BBS_TYPE_FLOPPY, u"Floppy"}, {BBS_TYPE_HARDDRIVE, u"Harddisk"},
    {BBS_TYPE_CDROM, u"CDROM"},   {BBS_TYPE_PCMCIA, u"PCMCIAe"},
    {BBS_TYPE_USB, u"USB"},       {BBS_TYPE_EMBEDDED_NETWORK, u"Network"},
    {BBS_TYPE_BEV, u"BEVe"},
};

const CHAR16* TypeWord(UINT16 DeviceType) {
  for (const auto& [Type, Word] : TYPE_WORDS) {
    if (Type == DeviceType) {
      return Word;
    }
  }
  return u"Unknown";
}

// The BIOS's text need not end within the characters that are taken.
void CopyAsciiNameToUcs2(const UINT8* Text, CHAR16 (&Name)[MAX_OWN_NAME_LENGTH + 1]) {
  *std::copy(Text, std::find(Text, Text + MAX_OWN_NAME_LENGTH, 0), Name) = u'\0';
}

bool IsNumberedDrive(UINT16 DeviceType, UINTN Index) {
  return Index >= FIRST_NUMBERED_INDEX && Index <= LAST_NUMBERED_INDEX &&
         (DeviceType == BBS_TYPE_HARDDRIVE || DeviceType == BBS_TYPE_CDROM);
}

}  // namespace

EFI_STATUS ReadBbsTable(BbsEntries& Table) {
  Table = {};
  auto* Bios = LocateProtocol<LEGACY_BIOS_SERVICES_PROTOCOL>();
  if (Bios == nullptr) {
    return EFI_NOT_FOUND;
  }
  UINT16 HddCount = 0;
  void* HddInfo = nullptr;
  UINT16 BbsCount = 0;
  BBS_DEVICE_ENTRY* Entries = nullptr;
  RETURN_IF_ERROR(Bios->QueryBbsTable(Bios, &HddCount, &HddInfo, &BbsCount, &Entries));
  Table = {Entries, BbsCount};
  return EFI_SUCCESS;
}

void BuildLegacyDeviceName(const BBS_DEVICE_ENTRY& BbsEntry, UINTN Index, UINTN BufferSize, CHAR16* Buffer) {
  const CHAR16* Format = u"%s";
  const CHAR16* Word = TypeWord(BbsEntry.BbsDeviceType);
  CHAR16 OwnName[MAX_OWN_NAME_LENGTH + 1];

  if (const UINTN NameAddress = UINTN{BbsEntry.NameSegment} * 16 + BbsEntry.NameOffset; NameAddress != 0) {
    CopyAsciiNameToUcs2(PointerTo<const UINT8>(NameAddress), OwnName);
    Word = OwnName;
  } else if (Index >= FIRST_IDE_INDEX && Index < FIRST_NUMBERED_INDEX) {
    Format = IDE_POSITION_FORMATS[Index - FIRST_IDE_INDEX];
  }

  if (IsNumberedDrive(BbsEntry.BbsDeviceType, Index)) {
    UnicodeFormat(Buffer, BufferSize, u"%s %d", Word, Index - FIRST_NUMBERED_INDEX);
  } else {
    UnicodeFormat(Buffer, BufferSize, Format, Word);
  }
}
