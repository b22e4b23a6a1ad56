// The SMBIOS protocol, read-only, over the records that QEMU builds for its machine.
#include <Library/ByteReader.h>
#include <Library/FwCfgLib.h>
#include <Library/ProtocolLib.h>
#include <Protocol/Smbios.h>

#include "Services/Services.h"

namespace Services {
namespace {

Bytes mRecords;

// Fetched when they are first asked for, which a boot that shows no setup page never does.
Bytes Records() {
  if (mRecords.empty()) {
    FwCfgLibInit(gImageHandle, gST);
    UINT32 Item = 0;
    UINTN Size = 0;
    void* Copy = EFI_ERROR(FwCfgLookupFile("etc/smbios/smbios-tables", &Item, &Size)) ? nullptr : PoolAllocate(Size);
    if (Copy != nullptr) {
      FwCfgSelect(static_cast<UINT16>(Item));
      FwCfgRead(Size, Copy);
      mRecords = BytesAt(Copy, Size);
    }
  }
  return mRecords;
}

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
