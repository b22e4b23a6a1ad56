// The UEFI user manager protocol, as far as reading the current user's access policy needs it.
#pragma once

#include <Base.h>

using EFI_USER_PROFILE_HANDLE = void*;
using EFI_USER_INFO_HANDLE = void*;

inline constexpr UINT8 EFI_USER_INFO_ACCESS_POLICY_RECORD = 0x0E;

// The data follows; InfoSize counts it and this header.
struct EFI_USER_INFO {
  EFI_GUID Credential;
  UINT8 InfoType;
  UINT8 Reserved1;
  UINT16 InfoAttribs;
  UINT32 InfoSize;
};
static_assert(sizeof(EFI_USER_INFO) == 24);

// The data of this entry is a list of GUIDs.
inline constexpr UINT32 EFI_USER_INFO_ACCESS_SETUP = 6;

// An access policy is a sequence of these, each followed by its data. Size counts both.
struct EFI_USER_INFO_ACCESS_CONTROL {
  UINT32 Type;
  UINT32 Size;
};

struct EFI_USER_MANAGER_PROTOCOL {
  static constexpr EFI_GUID Guid = "6FD5B00C-D426-4283-9887-6CF5CF1CB1FE"_guid;
  using Self = const EFI_USER_MANAGER_PROTOCOL;

  void* Create;
  void* Delete;
  void* GetNext;
  EFI_STATUS (*Current)(Self* This, EFI_USER_PROFILE_HANDLE* CurrentUser);
  void* Identify;
  void* Find;
  void* Notify;
  EFI_STATUS (*GetInfo)(Self* This, EFI_USER_PROFILE_HANDLE User, EFI_USER_INFO_HANDLE UserInfo, EFI_USER_INFO* Info,
                        UINTN* InfoSize);
  void* SetInfo;
  void* DeleteInfo;
  // A null handle asks for the first record.
  EFI_STATUS (*GetNextInfo)(Self* This, EFI_USER_PROFILE_HANDLE User, EFI_USER_INFO_HANDLE* UserInfo);
};
