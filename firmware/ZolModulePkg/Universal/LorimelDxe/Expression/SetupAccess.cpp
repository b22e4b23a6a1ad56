// The test behind the SECURITY opcode: whether the current user's access policy grants a setup permission.
#include "LorimelDxe/Expression/Operators.h"

#include <Library/ByteReader.h>
#include <Library/ProtocolLib.h>
#include <Protocol/UserManager.h>

namespace Lorimel {
namespace {

const EFI_USER_MANAGER_PROTOCOL* gUserManager = nullptr;

bool ListsPermission(Bytes Guids, const EFI_GUID& Permission) {
  for (ByteReader Reader{Guids}; Reader.Remaining() >= sizeof(EFI_GUID);) {
    if (Reader.Read<EFI_GUID>() == Permission) {
      return true;
    }
  }
  return false;
}

bool RecordGrants(const PoolBuffer& Record, const EFI_GUID& Permission) {
  const auto* Info = Record.As<EFI_USER_INFO>();
  if (Info == nullptr || Info->InfoType != EFI_USER_INFO_ACCESS_POLICY_RECORD) {
    return false;
  }
  ByteReader Reader{Record.View().first(std::min<UINTN>(Info->InfoSize, Record.Size()))};
  Reader.Skip(sizeof(*Info));
  for (;;) {
    const auto Entry = Reader.Read<EFI_USER_INFO_ACCESS_CONTROL>();
    if (Entry.Size <= sizeof(Entry)) {
      return false;
    }
    const Bytes Data = Reader.Bytes(Entry.Size - sizeof(Entry));
    if (Entry.Type == EFI_USER_INFO_ACCESS_SETUP && ListsPermission(Data, Permission)) {
      return true;
    }
  }
}

}  // namespace

bool UserHasSetupAccess(const EFI_GUID& Permission) {
  if (gUserManager == nullptr) {
    gUserManager = LocateProtocol<EFI_USER_MANAGER_PROTOCOL>();
  }
  if (gUserManager == nullptr) {
    return true;
  }

  EFI_USER_PROFILE_HANDLE User = nullptr;
  ASSERT_EFI_ERROR(gUserManager->Current(gUserManager, &User));
  for (EFI_USER_INFO_HANDLE Handle = nullptr; !EFI_ERROR(gUserManager->GetNextInfo(gUserManager, User, &Handle));) {
    PoolBuffer Record;
    Record.Fill([&](UINTN* Size, void* Buffer) {
      return gUserManager->GetInfo(gUserManager, User, Handle, static_cast<EFI_USER_INFO*>(Buffer), Size);
    });
    if (RecordGrants(Record, Permission)) {
      return true;
    }
  }
  return false;
}

}  // namespace Lorimel
