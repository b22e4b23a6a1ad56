// The pre-memory phase's services table, its descriptors, and the record with which the reset code starts it.
#pragma once

#include <Base.h>
#include <Pi/FirmwareVolume.h>
#include <Pi/Hob.h>
#include <Pi/StatusCode.h>
#include <Uefi/Types.h>

struct EFI_PEI_SERVICES;
struct EFI_PEI_CPU_IO_PPI;
struct EFI_PEI_PCI_CFG2_PPI;

using EFI_PEI_FV_HANDLE = const void*;
using EFI_PEI_FILE_HANDLE = const void*;

// Descriptors are read in place and never copied, so they must last as long as the phase.

inline constexpr UINTN EFI_PEI_PPI_DESCRIPTOR_PPI = 0x10;
inline constexpr UINTN EFI_PEI_PPI_DESCRIPTOR_NOTIFY_CALLBACK = 0x20;  // Runs inside the call that makes the match.
inline constexpr UINTN EFI_PEI_PPI_DESCRIPTOR_NOTIFY_DISPATCH = 0x40;  // Runs once the current module has returned.
inline constexpr UINTN EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST = 0x8000'0000;

// The flags of a list's last or only entry.
inline constexpr UINTN LAST_PPI = EFI_PEI_PPI_DESCRIPTOR_PPI | EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST;
inline constexpr UINTN LAST_CALLBACK_NOTIFY =
    EFI_PEI_PPI_DESCRIPTOR_NOTIFY_CALLBACK | EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST;
inline constexpr UINTN LAST_DISPATCH_NOTIFY =
    EFI_PEI_PPI_DESCRIPTOR_NOTIFY_DISPATCH | EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST;

struct EFI_PEI_PPI_DESCRIPTOR {
  UINTN Flags;
  const EFI_GUID* Guid;
  const void* Ppi;
};
static_assert(sizeof(EFI_PEI_PPI_DESCRIPTOR) == 24);

struct EFI_PEI_NOTIFY_DESCRIPTOR {
  UINTN Flags;
  const EFI_GUID* Guid;
  EFI_STATUS (*Notify)(EFI_PEI_SERVICES** PeiServices, const EFI_PEI_NOTIFY_DESCRIPTOR* Descriptor, const void* Ppi);
};
static_assert(sizeof(EFI_PEI_NOTIFY_DESCRIPTOR) == 24);

struct EFI_FV_FILE_INFO {
  EFI_GUID FileName;
  EFI_FV_FILETYPE FileType;
  EFI_FV_FILE_ATTRIBUTES FileAttributes;
  const void* Buffer;
  UINT32 BufferSize;
};
static_assert(sizeof(EFI_FV_FILE_INFO) == 40);

struct EFI_FV_INFO {
  UINT32 FvAttributes;
  EFI_GUID FvFormat;
  EFI_GUID FvName;
  const void* FvStart;
  UINT64 FvSize;
};
static_assert(sizeof(EFI_FV_INFO) == 56);

inline constexpr UINT64 PEI_SERVICES_SIGNATURE = 0x5652'4553'2049'4550;  // "PEI SERV"
inline constexpr UINT32 PEI_SERVICES_REVISION = 0x0001'0014;

using EFI_PEI_REPORT_STATUS_CODE = EFI_STATUS (*)(EFI_PEI_SERVICES** PeiServices, EFI_STATUS_CODE_TYPE Type,
                                                  EFI_STATUS_CODE_VALUE Value, UINT32 Instance,
                                                  const EFI_GUID* CallerId, const EFI_STATUS_CODE_DATA* Data);

struct EFI_PEI_SERVICES {
  EFI_TABLE_HEADER Hdr;

  EFI_STATUS (*InstallPpi)(EFI_PEI_SERVICES** PeiServices, const EFI_PEI_PPI_DESCRIPTOR* PpiList);
  EFI_STATUS (*ReInstallPpi)(EFI_PEI_SERVICES** PeiServices, const EFI_PEI_PPI_DESCRIPTOR* OldPpi,
                             const EFI_PEI_PPI_DESCRIPTOR* NewPpi);
  EFI_STATUS (*LocatePpi)(EFI_PEI_SERVICES** PeiServices, const EFI_GUID* Guid, UINTN Instance,
                          const EFI_PEI_PPI_DESCRIPTOR** PpiDescriptor, const void** Ppi);
  EFI_STATUS (*NotifyPpi)(EFI_PEI_SERVICES** PeiServices, const EFI_PEI_NOTIFY_DESCRIPTOR* NotifyList);

  EFI_STATUS (*GetBootMode)(EFI_PEI_SERVICES** PeiServices, EFI_BOOT_MODE* BootMode);
  EFI_STATUS (*SetBootMode)(EFI_PEI_SERVICES** PeiServices, EFI_BOOT_MODE BootMode);

  EFI_STATUS (*GetHobList)(EFI_PEI_SERVICES** PeiServices, void** HobList);
  EFI_STATUS (*CreateHob)(EFI_PEI_SERVICES** PeiServices, EFI_HOB_TYPE Type, UINT16 Length, void** Hob);

  EFI_STATUS (*FfsFindNextVolume)(EFI_PEI_SERVICES** PeiServices, UINTN Instance, EFI_PEI_FV_HANDLE* VolumeHandle);
  EFI_STATUS (*FfsFindNextFile)(EFI_PEI_SERVICES** PeiServices, EFI_FV_FILETYPE SearchType,
                                EFI_PEI_FV_HANDLE VolumeHandle, EFI_PEI_FILE_HANDLE* FileHandle);
  EFI_STATUS (*FfsFindSectionData)(EFI_PEI_SERVICES** PeiServices, EFI_SECTION_TYPE SectionType,
                                   EFI_PEI_FILE_HANDLE FileHandle, const void** SectionData);

  EFI_STATUS (*InstallPeiMemory)(EFI_PEI_SERVICES** PeiServices, EFI_PHYSICAL_ADDRESS MemoryBegin, UINT64 MemoryLength);
  EFI_STATUS (*AllocatePages)(EFI_PEI_SERVICES** PeiServices, EFI_MEMORY_TYPE MemoryType, UINTN Pages,
                              EFI_PHYSICAL_ADDRESS* Memory);
  EFI_STATUS (*AllocatePool)(EFI_PEI_SERVICES** PeiServices, UINTN Size, void** Buffer);
  void* (*CopyMem)(void* Destination, const void* Source, UINTN Length);
  void* (*SetMem)(void* Buffer, UINTN Size, UINT8 Value);

  EFI_PEI_REPORT_STATUS_CODE ReportStatusCode;
  EFI_STATUS (*ResetSystem)(EFI_PEI_SERVICES** PeiServices);

  // A module that can do better than the defaults stores its own PPI here.
  const EFI_PEI_CPU_IO_PPI* CpuIo;
  const EFI_PEI_PCI_CFG2_PPI* PciCfg;

  EFI_STATUS (*FfsFindFileByName)(const EFI_GUID* FileName, EFI_PEI_FV_HANDLE VolumeHandle,
                                  EFI_PEI_FILE_HANDLE* FileHandle);
  EFI_STATUS (*FfsGetFileInfo)(EFI_PEI_FILE_HANDLE FileHandle, EFI_FV_FILE_INFO* FileInfo);
  EFI_STATUS (*FfsGetVolumeInfo)(EFI_PEI_FV_HANDLE VolumeHandle, EFI_FV_INFO* VolumeInfo);
  EFI_STATUS (*RegisterForShadow)(EFI_PEI_FILE_HANDLE FileHandle);
};
static_assert(sizeof(EFI_PEI_SERVICES) == 216);

// Temporary memory is the stack at its bottom and the foundation's heap (PeiTemporaryRam) right above.
struct EFI_SEC_PEI_HAND_OFF {
  UINT16 DataSize;
  EFI_PHYSICAL_ADDRESS BootFirmwareVolumeBase;
  UINTN BootFirmwareVolumeSize;
  EFI_PHYSICAL_ADDRESS TemporaryRamBase;
  UINTN TemporaryRamSize;
  EFI_PHYSICAL_ADDRESS PeiTemporaryRamBase;
  UINTN PeiTemporaryRamSize;
  EFI_PHYSICAL_ADDRESS StackBase;
  UINTN StackSize;
};
static_assert(sizeof(EFI_SEC_PEI_HAND_OFF) == 72);

// The reset code fills the stack with this word, so that the foundation can tell how much of it was ever used.
inline constexpr UINT32 TEMPORARY_STACK_FILL = 0x5AA5'5AA5;

using EFI_PEI_CORE_ENTRY_POINT = void (*)(const EFI_SEC_PEI_HAND_OFF* SecCoreData,
                                          const EFI_PEI_PPI_DESCRIPTOR* PpiList);
using EFI_PEIM_ENTRY_POINT = EFI_STATUS (*)(EFI_PEI_FILE_HANDLE FileHandle, EFI_PEI_SERVICES** PeiServices);
