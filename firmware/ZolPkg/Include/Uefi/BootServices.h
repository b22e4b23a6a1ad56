// The UEFI boot services table.
#pragma once

#include <Uefi/Memory.h>
#include <Uefi/Types.h>

enum EFI_INTERFACE_TYPE : UINT32 { EFI_NATIVE_INTERFACE };

enum EFI_LOCATE_SEARCH_TYPE : UINT32 { AllHandles, ByRegisterNotify, ByProtocol };

inline constexpr UINT32 EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL = 0x01;
inline constexpr UINT32 EFI_OPEN_PROTOCOL_GET_PROTOCOL = 0x02;
inline constexpr UINT32 EFI_OPEN_PROTOCOL_TEST_PROTOCOL = 0x04;
inline constexpr UINT32 EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER = 0x08;
inline constexpr UINT32 EFI_OPEN_PROTOCOL_BY_DRIVER = 0x10;
inline constexpr UINT32 EFI_OPEN_PROTOCOL_EXCLUSIVE = 0x20;

struct EFI_OPEN_PROTOCOL_INFORMATION_ENTRY {
  EFI_HANDLE AgentHandle;
  EFI_HANDLE ControllerHandle;
  UINT32 Attributes;
  UINT32 OpenCount;
};
static_assert(sizeof(EFI_OPEN_PROTOCOL_INFORMATION_ENTRY) == 24);

inline constexpr UINT64 EFI_BOOT_SERVICES_SIGNATURE = Signature64("BOOTSERV");

struct EFI_BOOT_SERVICES {
  EFI_TABLE_HEADER Hdr;

  EFI_TPL (*RaiseTPL)(EFI_TPL NewTpl);
  void (*RestoreTPL)(EFI_TPL OldTpl);

  EFI_STATUS (*AllocatePages)(EFI_ALLOCATE_TYPE Type, EFI_MEMORY_TYPE MemoryType, UINTN Pages,
                              EFI_PHYSICAL_ADDRESS* Memory);
  EFI_STATUS (*FreePages)(EFI_PHYSICAL_ADDRESS Memory, UINTN Pages);
  EFI_STATUS (*GetMemoryMap)(UINTN* MapSize, EFI_MEMORY_DESCRIPTOR* Map, UINTN* MapKey, UINTN* DescriptorSize,
                             UINT32* DescriptorVersion);
  EFI_STATUS (*AllocatePool)(EFI_MEMORY_TYPE PoolType, UINTN Size, void** Buffer);
  EFI_STATUS (*FreePool)(void* Buffer);

  EFI_STATUS (*CreateEvent)(UINT32 Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY Notify, void* Context, EFI_EVENT* Event);
  EFI_STATUS (*SetTimer)(EFI_EVENT Event, EFI_TIMER_DELAY Type, UINT64 TriggerTime);
  EFI_STATUS (*WaitForEvent)(UINTN Count, const EFI_EVENT* Events, UINTN* Index);
  EFI_STATUS (*SignalEvent)(EFI_EVENT Event);
  EFI_STATUS (*CloseEvent)(EFI_EVENT Event);
  EFI_STATUS (*CheckEvent)(EFI_EVENT Event);

  EFI_STATUS (*InstallProtocolInterface)(EFI_HANDLE* Handle, const EFI_GUID* Protocol, EFI_INTERFACE_TYPE InterfaceType,
                                         const void* Interface);
  EFI_STATUS (*ReinstallProtocolInterface)(EFI_HANDLE Handle, const EFI_GUID* Protocol, const void* OldInterface,
                                           const void* NewInterface);
  EFI_STATUS (*UninstallProtocolInterface)(EFI_HANDLE Handle, const EFI_GUID* Protocol, const void* Interface);
  EFI_STATUS (*HandleProtocol)(EFI_HANDLE Handle, const EFI_GUID* Protocol, void** Interface);
  void* Reserved;
  EFI_STATUS (*RegisterProtocolNotify)(const EFI_GUID* Protocol, EFI_EVENT Event, void** Registration);
  EFI_STATUS (*LocateHandle)(EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID* Protocol, void* SearchKey,
                             UINTN* BufferSize, EFI_HANDLE* Buffer);
  EFI_STATUS (*LocateDevicePath)(const EFI_GUID* Protocol, const EFI_DEVICE_PATH_PROTOCOL** DevicePath,
                                 EFI_HANDLE* Device);
  EFI_STATUS (*InstallConfigurationTable)(const EFI_GUID* Guid, void* Table);

  EFI_STATUS (*LoadImage)(BOOLEAN BootPolicy, EFI_HANDLE Parent, const EFI_DEVICE_PATH_PROTOCOL* DevicePath,
                          const void* Source, UINTN SourceSize, EFI_HANDLE* Image);
  EFI_STATUS (*StartImage)(EFI_HANDLE Image, UINTN* ExitDataSize, CHAR16** ExitData);
  EFI_STATUS (*Exit)(EFI_HANDLE Image, EFI_STATUS ExitStatus, UINTN ExitDataSize, CHAR16* ExitData);
  EFI_STATUS (*UnloadImage)(EFI_HANDLE Image);
  EFI_STATUS (*ExitBootServices)(EFI_HANDLE Image, UINTN MapKey);

  EFI_STATUS (*GetNextMonotonicCount)(UINT64* Count);
  EFI_STATUS (*Stall)(UINTN Microseconds);
  EFI_STATUS (*SetWatchdogTimer)(UINTN Seconds, UINT64 WatchdogCode, UINTN DataSize, const CHAR16* WatchdogData);

  EFI_STATUS (*ConnectController)(EFI_HANDLE Controller, const EFI_HANDLE* DriverImages,
                                  const EFI_DEVICE_PATH_PROTOCOL* RemainingPath, BOOLEAN Recursive);
  EFI_STATUS (*DisconnectController)(EFI_HANDLE Controller, EFI_HANDLE DriverImage, EFI_HANDLE Child);

  EFI_STATUS (*OpenProtocol)(EFI_HANDLE Handle, const EFI_GUID* Protocol, void** Interface, EFI_HANDLE Agent,
                             EFI_HANDLE Controller, UINT32 Attributes);
  EFI_STATUS (*CloseProtocol)(EFI_HANDLE Handle, const EFI_GUID* Protocol, EFI_HANDLE Agent, EFI_HANDLE Controller);
  EFI_STATUS (*OpenProtocolInformation)(EFI_HANDLE Handle, const EFI_GUID* Protocol,
                                        EFI_OPEN_PROTOCOL_INFORMATION_ENTRY** Entries, UINTN* Count);

  EFI_STATUS (*ProtocolsPerHandle)(EFI_HANDLE Handle, const EFI_GUID*** Protocols, UINTN* Count);
  EFI_STATUS (*LocateHandleBuffer)(EFI_LOCATE_SEARCH_TYPE SearchType, const EFI_GUID* Protocol, void* SearchKey,
                                   UINTN* Count, EFI_HANDLE** Buffer);
  EFI_STATUS (*LocateProtocol)(const EFI_GUID* Protocol, void* Registration, void** Interface);
  // Both take pairs of a GUID's address and an interface, and then a null pointer.
  EFI_STATUS (*InstallMultipleProtocolInterfaces)(EFI_HANDLE* Handle, ...);
  EFI_STATUS (*UninstallMultipleProtocolInterfaces)(EFI_HANDLE Handle, ...);

  EFI_STATUS (*CalculateCrc32)(const void* Data, UINTN DataSize, UINT32* Crc32);
  void (*CopyMem)(void* Destination, const void* Source, UINTN Length);
  void (*SetMem)(void* Buffer, UINTN Size, UINT8 Value);
  EFI_STATUS (*CreateEventEx)(UINT32 Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY Notify, const void* Context,
                              const EFI_GUID* Group, EFI_EVENT* Event);
};
static_assert(sizeof(EFI_BOOT_SERVICES) == 376);
