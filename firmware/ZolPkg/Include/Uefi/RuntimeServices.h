// The UEFI runtime services table: variables, the clock, reset and capsules.
#pragma once

#include <Uefi/Memory.h>
#include <Uefi/Types.h>

inline constexpr UINT32 EFI_VARIABLE_NON_VOLATILE = 0x01;
inline constexpr UINT32 EFI_VARIABLE_BOOTSERVICE_ACCESS = 0x02;
inline constexpr UINT32 EFI_VARIABLE_RUNTIME_ACCESS = 0x04;
inline constexpr UINT32 EFI_VARIABLE_HARDWARE_ERROR_RECORD = 0x08;
inline constexpr UINT32 EFI_VARIABLE_AUTHENTICATED_WRITE_ACCESS = 0x10;
inline constexpr UINT32 EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS = 0x20;
inline constexpr UINT32 EFI_VARIABLE_APPEND_WRITE = 0x40;

// The two combinations that nearly every variable has.
inline constexpr UINT32 VARIABLE_BS_RT = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
inline constexpr UINT32 VARIABLE_NV_BS_RT = EFI_VARIABLE_NON_VOLATILE | VARIABLE_BS_RT;

enum EFI_RESET_TYPE : UINT32 { EfiResetCold, EfiResetWarm, EfiResetShutdown };

struct EFI_TIME_CAPABILITIES {
  UINT32 Resolution;
  UINT32 Accuracy;
  BOOLEAN SetsToZero;
};
static_assert(sizeof(EFI_TIME_CAPABILITIES) == 12);

struct EFI_CAPSULE_HEADER {
  EFI_GUID CapsuleGuid;
  UINT32 HeaderSize;
  UINT32 Flags;
  UINT32 CapsuleImageSize;
};
static_assert(sizeof(EFI_CAPSULE_HEADER) == 28);

inline constexpr UINT32 CAPSULE_FLAGS_PERSIST_ACROSS_RESET = 0x0001'0000;
inline constexpr UINT32 CAPSULE_FLAGS_POPULATE_SYSTEM_TABLE = 0x0002'0000;
inline constexpr UINT32 CAPSULE_FLAGS_INITIATE_RESET = 0x0004'0000;

// For ConvertPointer: the pointer may be null.
inline constexpr UINTN EFI_OPTIONAL_PTR = 1;

inline constexpr UINT64 EFI_RUNTIME_SERVICES_SIGNATURE = Signature64("RUNTSERV");

struct EFI_RUNTIME_SERVICES {
  EFI_TABLE_HEADER Hdr;

  EFI_STATUS (*GetTime)(EFI_TIME* Time, EFI_TIME_CAPABILITIES* Capabilities);
  EFI_STATUS (*SetTime)(const EFI_TIME* Time);
  EFI_STATUS (*GetWakeupTime)(BOOLEAN* Enabled, BOOLEAN* Pending, EFI_TIME* Time);
  EFI_STATUS (*SetWakeupTime)(BOOLEAN Enable, const EFI_TIME* Time);

  EFI_STATUS (*SetVirtualAddressMap)(UINTN MapSize, UINTN DescriptorSize, UINT32 DescriptorVersion,
                                     const EFI_MEMORY_DESCRIPTOR* VirtualMap);
  EFI_STATUS (*ConvertPointer)(UINTN DebugDisposition, void** Address);

  EFI_STATUS (*GetVariable)(const CHAR16* Name, const EFI_GUID* Vendor, UINT32* Attributes, UINTN* DataSize,
                            void* Data);
  EFI_STATUS (*GetNextVariableName)(UINTN* NameSize, CHAR16* Name, EFI_GUID* Vendor);
  EFI_STATUS (*SetVariable)(const CHAR16* Name, const EFI_GUID* Vendor, UINT32 Attributes, UINTN DataSize,
                            const void* Data);

  EFI_STATUS (*GetNextHighMonotonicCount)(UINT32* HighCount);
  void (*ResetSystem)(EFI_RESET_TYPE Type, EFI_STATUS Status, UINTN DataSize, const void* Data);

  EFI_STATUS (*UpdateCapsule)(EFI_CAPSULE_HEADER** Capsules, UINTN Count, EFI_PHYSICAL_ADDRESS ScatterGatherList);
  EFI_STATUS (*QueryCapsuleCapabilities)(EFI_CAPSULE_HEADER** Capsules, UINTN Count, UINT64* MaximumCapsuleSize,
                                         EFI_RESET_TYPE* ResetType);
  EFI_STATUS (*QueryVariableInfo)(UINT32 Attributes, UINT64* MaximumStorageSize, UINT64* RemainingStorageSize,
                                  UINT64* MaximumVariableSize);
};
static_assert(sizeof(EFI_RUNTIME_SERVICES) == 136);
