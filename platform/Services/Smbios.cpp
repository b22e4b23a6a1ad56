// The SMBIOS protocol, read-only, over the records that QEMU builds for its machine and one for the firmware.
#include <Library/ByteReader.h>
#include <Library/FwCfgLib.h>
#include <Library/ProtocolLib.h>
#include <Protocol/Smbios.h>

#include "Services/Services.h"

namespace Services {
namespace {

Bytes mRecords;

// Steps over a record and its strings. Null at the end, and at a record that is cut short.
const EFI_SMBIOS_TABLE_HEADER* ReadRecord(ByteReader& Reader) {
  const auto* Record = Reader.View<EFI_SMBIOS_TABLE_HEADER>();
  if (Record == nullptr || Record->Length < sizeof(*Record)) {
    return nullptr;
  }
  Reader.Skip(Record->Length - sizeof(*Record));
  // Even a record without strings has the terminator of a first one.
  Reader.AsciiString();
  while (Reader.AsciiString().size() > 1) {
  }
  return Reader.Overran() ? nullptr : Record;
}

PoolBuffer HostRecords() {
  FwCfgLibInit(gImageHandle, gST);
  UINT32 Item = 0;
  UINTN Size = 0;
  if (EFI_ERROR(FwCfgLookupFile("etc/smbios/smbios-tables", &Item, &Size))) {
    return {};
  }
  PoolBuffer Copy{Size};
  FwCfgSelect(static_cast<UINT16>(Item));
  FwCfgRead(Copy.Size(), Copy.Data());
  return Copy;
}

bool DescribesFirmware(Bytes Records) {
  for (ByteReader Reader{Records}; const EFI_SMBIOS_TABLE_HEADER* Record = ReadRecord(Reader);) {
    if (Record->Type == SMBIOS_BIOS_INFORMATION::Type) {
      return true;
    }
  }
  return false;
}

// The shortest form of the record, with the vendor and the version of the system table as its two strings.
bool AppendFirmwareRecord(PoolVector<UINT8>& Records) {
  struct [[gnu::packed]] FIRMWARE_RECORD {
    SMBIOS_BIOS_INFORMATION Head{{SMBIOS_BIOS_INFORMATION::Type, offsetof(FIRMWARE_RECORD, Strings), 0}, 1, 2};
    UINT8 Unknown[12]{};
    CHAR8 Strings[96]{};
  } Record;
  constexpr UINTN ROOM = sizeof(Record.Strings) / 2 - 1;
  const UINT32 Revision = gST->FirmwareRevision;
  UINTN Used = AsciiFormat(Record.Strings, ROOM, "%s", gST->FirmwareVendor) + 1;
  Used +=
      AsciiFormat(Record.Strings + Used, ROOM, "%s %d.%d", gST->FirmwareVendor, Revision >> 16, Revision & 0xFFFF) + 1;
  return Records.AppendAll(BytesOf(Record).first(Record.Head.Header.Length + Used + 1));
}

// Fetched when they are first asked for, which a boot that shows no setup page never does. Unless it is told otherwise,
// QEMU leaves it to the firmware to describe itself.
Bytes Records() {
  if (mRecords.empty()) {
    const PoolBuffer Host = HostRecords();
    PoolVector<UINT8> All;
    if ((DescribesFirmware(Host.View()) || AppendFirmwareRecord(All)) && All.AppendAll(Host.View())) {
      mRecords = All;
      All.Release();
    }
  }
  return mRecords;
}

EFI_STATUS GetNext(const EFI_SMBIOS_PROTOCOL* /*This*/, EFI_SMBIOS_HANDLE* Handle, const EFI_SMBIOS_TYPE* Type,
                   const EFI_SMBIOS_TABLE_HEADER** Record, EFI_HANDLE* Producer) {
  if (Handle == nullptr || Record == nullptr) {
    return EFI_INVALID_PARAMETER;
  }

  // The walk resumes behind the last record with the handle, so that it also ends when two of them share one.
  const EFI_SMBIOS_TABLE_HEADER* Found = nullptr;
  bool IsBehindHandle = *Handle == SMBIOS_HANDLE_PI_RESERVED;
  for (ByteReader Reader{Records()}; const EFI_SMBIOS_TABLE_HEADER* Next = ReadRecord(Reader);) {
    if (Next->Handle == SMBIOS_HANDLE_PI_RESERVED) {
      continue;
    }
    if (Next->Handle == *Handle) {
      IsBehindHandle = true;
      Found = nullptr;
    } else if (IsBehindHandle && Found == nullptr && (Type == nullptr || Next->Type == *Type)) {
      Found = Next;
    }
  }

  *Handle = Found != nullptr ? Found->Handle : SMBIOS_HANDLE_PI_RESERVED;
  *Record = Found;
  if (Producer != nullptr) {
    *Producer = nullptr;
  }
  return Found != nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
}

constexpr EFI_SMBIOS_PROTOCOL SMBIOS_PROTOCOL{.Add = Unsupported,
                                              .UpdateString = Unsupported,
                                              .Remove = Unsupported,
                                              .GetNext = GetNext,
                                              .MajorVersion = 2,
                                              .MinorVersion = 8};

}  // namespace

EFI_STATUS InstallSmbios() {
  return InstallOnNewHandle(&SMBIOS_PROTOCOL);
}

}  // namespace Services
