// The PE32 and PE32+ image formats, and PI's terse (TE) form of them. All packed: an image file can lie anywhere.
#pragma once

#include <Base.h>

inline constexpr UINT16 IMAGE_DOS_SIGNATURE = 0x5A4D;      // "MZ"
inline constexpr UINT32 IMAGE_NT_SIGNATURE = 0x0000'4550;  // "PE"
inline constexpr UINT16 EFI_TE_IMAGE_SIGNATURE = 0x5A56;   // "VZ"

inline constexpr UINT16 IMAGE_FILE_MACHINE_I386 = 0x014C;
inline constexpr UINT16 IMAGE_FILE_MACHINE_IA64 = 0x0200;
inline constexpr UINT16 IMAGE_FILE_MACHINE_EBC = 0x0EBC;
inline constexpr UINT16 IMAGE_FILE_MACHINE_X64 = 0x8664;

inline constexpr UINT16 IMAGE_FILE_RELOCS_STRIPPED = 0x0001;

inline constexpr UINT16 IMAGE_PE32_MAGIC = 0x010B;
inline constexpr UINT16 IMAGE_PE32_PLUS_MAGIC = 0x020B;

inline constexpr UINT16 IMAGE_SUBSYSTEM_EFI_APPLICATION = 10;
inline constexpr UINT16 IMAGE_SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER = 11;
inline constexpr UINT16 IMAGE_SUBSYSTEM_EFI_RUNTIME_DRIVER = 12;

struct [[gnu::packed]] IMAGE_DOS_HEADER {
  UINT16 Signature;
  UINT8 Unused[58];
  UINT32 PeHeaderOffset;
};
static_assert(sizeof(IMAGE_DOS_HEADER) == 64);

inline constexpr UINTN IMAGE_DIRECTORY_ENTRY_EXPORT = 0;
inline constexpr UINTN IMAGE_DIRECTORY_ENTRY_IMPORT = 1;
inline constexpr UINTN IMAGE_DIRECTORY_ENTRY_SECURITY = 4;  // Its address is a file offset.
inline constexpr UINTN IMAGE_DIRECTORY_ENTRY_BASERELOC = 5;
inline constexpr UINTN IMAGE_DIRECTORY_ENTRY_DEBUG = 6;
inline constexpr UINTN IMAGE_NUMBER_OF_DIRECTORY_ENTRIES = 16;

struct [[gnu::packed]] IMAGE_DATA_DIRECTORY {
  UINT32 VirtualAddress;
  UINT32 Size;
};

struct [[gnu::packed]] IMAGE_FILE_HEADER {
  UINT16 Machine;
  UINT16 NumberOfSections;
  UINT32 TimeDateStamp;
  UINT32 PointerToSymbolTable;
  UINT32 NumberOfSymbols;
  UINT16 SizeOfOptionalHeader;
  UINT16 Characteristics;
};
static_assert(sizeof(IMAGE_FILE_HEADER) == 20);

// The signature, the file header and the optional header. The two forms differ only in the width of an address.
template <typename Address>
struct [[gnu::packed]] IMAGE_NT_HEADERS {
  UINT32 Signature;
  IMAGE_FILE_HEADER FileHeader;
  UINT16 Magic;
  UINT8 LinkerVersion[2];
  UINT32 SizeOfCode;
  UINT32 SizeOfInitializedData;
  UINT32 SizeOfUninitializedData;
  UINT32 AddressOfEntryPoint;
  UINT32 BaseOfCodeAndData[sizeof(Address) == sizeof(UINT32) ? 2 : 1];  // PE32+ has no base of data.
  Address ImageBase;
  UINT32 SectionAlignment;
  UINT32 FileAlignment;
  UINT16 Versions[8];
  UINT32 SizeOfImage;
  UINT32 SizeOfHeaders;
  UINT32 CheckSum;
  UINT16 Subsystem;
  UINT16 DllCharacteristics;
  Address StackAndHeapSizes[4];
  UINT32 LoaderFlags;
  UINT32 NumberOfRvaAndSizes;
  IMAGE_DATA_DIRECTORY DataDirectory[IMAGE_NUMBER_OF_DIRECTORY_ENTRIES];
};
using IMAGE_NT_HEADERS32 = IMAGE_NT_HEADERS<UINT32>;
using IMAGE_NT_HEADERS64 = IMAGE_NT_HEADERS<UINT64>;
static_assert(sizeof(IMAGE_NT_HEADERS32) == 248 && sizeof(IMAGE_NT_HEADERS64) == 264);

// SizeOfOptionalHeader counts from here.
inline constexpr UINTN IMAGE_OPTIONAL_HEADER_OFFSET = offsetof(IMAGE_NT_HEADERS64, Magic);

// Replaces the first StrippedSize bytes of a PE image. Addresses and file offsets stay those of that image.
struct [[gnu::packed]] EFI_TE_IMAGE_HEADER {
  UINT16 Signature;
  UINT16 Machine;
  UINT8 NumberOfSections;
  UINT8 Subsystem;
  UINT16 StrippedSize;
  UINT32 AddressOfEntryPoint;
  UINT32 BaseOfCode;
  UINT64 ImageBase;
  IMAGE_DATA_DIRECTORY RelocationDirectory;
  IMAGE_DATA_DIRECTORY DebugDirectory;
};
static_assert(sizeof(EFI_TE_IMAGE_HEADER) == 40);

inline constexpr UINT32 IMAGE_SCN_CNT_CODE = 0x20;

struct [[gnu::packed]] IMAGE_SECTION_HEADER {
  CHAR8 Name[8];
  UINT32 VirtualSize;
  UINT32 VirtualAddress;
  UINT32 SizeOfRawData;
  UINT32 PointerToRawData;
  UINT32 PointerToRelocations;
  UINT32 PointerToLinenumbers;
  UINT16 NumberOfRelocations;
  UINT16 NumberOfLinenumbers;
  UINT32 Characteristics;
};
static_assert(sizeof(IMAGE_SECTION_HEADER) == 40);

// The fixups of one page. 16-bit entries follow: a type in the top four bits, and an offset into the page.
struct [[gnu::packed]] IMAGE_BASE_RELOCATION {
  UINT32 VirtualAddress;
  UINT32 SizeOfBlock;
};

inline constexpr UINT16 IMAGE_REL_TYPE_SHIFT = 12;
inline constexpr UINT16 IMAGE_REL_OFFSET_MASK = 0x0FFF;

inline constexpr UINT16 IMAGE_REL_BASED_ABSOLUTE = 0;
inline constexpr UINT16 IMAGE_REL_BASED_HIGH = 1;
inline constexpr UINT16 IMAGE_REL_BASED_LOW = 2;
inline constexpr UINT16 IMAGE_REL_BASED_HIGHLOW = 3;
inline constexpr UINT16 IMAGE_REL_BASED_DIR64 = 10;

inline constexpr UINT32 IMAGE_DEBUG_TYPE_CODEVIEW = 2;

struct [[gnu::packed]] IMAGE_DEBUG_DIRECTORY_ENTRY {
  UINT32 Characteristics;
  UINT32 TimeDateStamp;
  UINT16 Version[2];
  UINT32 Type;
  UINT32 SizeOfData;
  UINT32 Rva;  // Zero when the data lies in no section.
  UINT32 FileOffset;
};
static_assert(sizeof(IMAGE_DEBUG_DIRECTORY_ENTRY) == 28);
