// The UEFI HII database protocol, which keeps the package lists of all drivers.
#pragma once

#include <Uefi/Hii.h>
#include <Uefi/Types.h>

struct EFI_HII_KEYBOARD_LAYOUT;

using EFI_HII_DATABASE_NOTIFY_TYPE = UINTN;
inline constexpr EFI_HII_DATABASE_NOTIFY_TYPE EFI_HII_DATABASE_NOTIFY_NEW_PACK = 1;
inline constexpr EFI_HII_DATABASE_NOTIFY_TYPE EFI_HII_DATABASE_NOTIFY_REMOVE_PACK = 2;
inline constexpr EFI_HII_DATABASE_NOTIFY_TYPE EFI_HII_DATABASE_NOTIFY_EXPORT_PACK = 4;
inline constexpr EFI_HII_DATABASE_NOTIFY_TYPE EFI_HII_DATABASE_NOTIFY_ADD_PACK = 8;

using EFI_HII_DATABASE_NOTIFY = EFI_STATUS (*)(UINT8 PackageType, const EFI_GUID* PackageGuid,
                                               const EFI_HII_PACKAGE_HEADER* Package, EFI_HII_HANDLE Handle,
                                               EFI_HII_DATABASE_NOTIFY_TYPE NotifyType);

struct EFI_HII_DATABASE_PROTOCOL {
  static constexpr EFI_GUID Guid = "EF9FC172-A1B2-4693-B327-6D32FC416042"_guid;
  using Self = const EFI_HII_DATABASE_PROTOCOL;

  EFI_STATUS (*NewPackageList)(Self* This, const EFI_HII_PACKAGE_LIST_HEADER* PackageList, EFI_HANDLE DriverHandle,
                               EFI_HII_HANDLE* Handle);
  EFI_STATUS (*RemovePackageList)(Self* This, EFI_HII_HANDLE Handle);
  EFI_STATUS (*UpdatePackageList)(Self* This, EFI_HII_HANDLE Handle, const EFI_HII_PACKAGE_LIST_HEADER* PackageList);
  EFI_STATUS (*ListPackageLists)(Self* This, UINT8 PackageType, const EFI_GUID* PackageGuid, UINTN* HandleBufferLength,
                                 EFI_HII_HANDLE* Handles);
  EFI_STATUS (*ExportPackageLists)(Self* This, EFI_HII_HANDLE Handle, UINTN* BufferSize,
                                   EFI_HII_PACKAGE_LIST_HEADER* Buffer);
  EFI_STATUS (*RegisterPackageNotify)(Self* This, UINT8 PackageType, const EFI_GUID* PackageGuid,
                                      EFI_HII_DATABASE_NOTIFY Notify, EFI_HII_DATABASE_NOTIFY_TYPE NotifyType,
                                      EFI_HANDLE* NotifyHandle);
  EFI_STATUS (*UnregisterPackageNotify)(Self* This, EFI_HANDLE NotifyHandle);
  EFI_STATUS (*FindKeyboardLayouts)(Self* This, UINT16* KeyGuidBufferLength, EFI_GUID* KeyGuidBuffer);
  EFI_STATUS (*GetKeyboardLayout)(Self* This, const EFI_GUID* KeyGuid, UINT16* LayoutLength,
                                  EFI_HII_KEYBOARD_LAYOUT* Layout);
  EFI_STATUS (*SetKeyboardLayout)(Self* This, const EFI_GUID* KeyGuid);
  EFI_STATUS (*GetPackageListHandle)(Self* This, EFI_HII_HANDLE Handle, EFI_HANDLE* DriverHandle);
};
