#include "Support/TestImage.h"

#include <algorithm>
#include <list>

namespace {

std::list<TestImageCode> mEntries;

EFI_STATUS Enter(void* First, void* Second, const TestImageCode* Entry) {
  return (*Entry)(First, Second);
}

// Passes the entry as a third argument, in this machine's calling convention.
struct [[gnu::packed]] TRAMPOLINE {
  UINT8 LoadRdx[2] = {0x48, 0xBA};
  const TestImageCode* Entry;
  UINT8 LoadRax[2] = {0x48, 0xB8};
  decltype(&Enter) Target = Enter;
  UINT8 JumpToRax[2] = {0xFF, 0xE0};
};

}  // namespace

template <typename Address>
TEST_IMAGE<Address>::TEST_IMAGE(TestImageCode Entry) : Code{}, CodeViewHead{"RSDS"}, DebugPath{"c:\\build/Test.x.pdb"} {
  constexpr bool IS_WIDE = sizeof(Address) == sizeof(UINT64);
  constexpr UINT32 CODE = offsetof(TEST_IMAGE, Code);
  constexpr UINT32 DATA = offsetof(TEST_IMAGE, PointerToCode);
  constexpr UINT32 CODE_VIEW = offsetof(TEST_IMAGE, CodeViewHead);
  constexpr UINT32 END = sizeof(TEST_IMAGE);

  Dos = {.Signature = IMAGE_DOS_SIGNATURE, .PeHeaderOffset = sizeof(Dos)};
  Nt = {.Signature = IMAGE_NT_SIGNATURE,
        .FileHeader = {.Machine = IS_WIDE ? IMAGE_FILE_MACHINE_X64 : IMAGE_FILE_MACHINE_I386,
                       .NumberOfSections = 2,
                       .SizeOfOptionalHeader = sizeof(Nt) - IMAGE_OPTIONAL_HEADER_OFFSET},
        .Magic = IS_WIDE ? IMAGE_PE32_PLUS_MAGIC : IMAGE_PE32_MAGIC,
        .AddressOfEntryPoint = CODE,
        .ImageBase = LINK_ADDRESS,
        .SectionAlignment = 4,
        .FileAlignment = 4,
        .SizeOfImage = END,
        .SizeOfHeaders = CODE,
        .Subsystem = IMAGE_SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER,
        .NumberOfRvaAndSizes = IMAGE_NUMBER_OF_DIRECTORY_ENTRIES};
  CodeSection = {".text", DATA - CODE, CODE, DATA - CODE, CODE};
  CodeSection.Characteristics = IMAGE_SCN_CNT_CODE;
  DataSection = {".data", END - DATA, DATA, END - DATA, DATA};
  std::ranges::copy(BytesOf(TRAMPOLINE{.Entry = &mEntries.emplace_back(std::move(Entry))}), Code);

  PointerToCode = LINK_ADDRESS + CODE;
  RelocationBlock = {0, sizeof(RelocationBlock) + sizeof(Fixups)};
  Fixups[0] = (IS_WIDE ? IMAGE_REL_BASED_DIR64 : IMAGE_REL_BASED_HIGHLOW) << IMAGE_REL_TYPE_SHIFT | DATA;
  Fixups[1] = IMAGE_REL_BASED_ABSOLUTE;
  Nt.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC] = {offsetof(TEST_IMAGE, RelocationBlock),
                                                       RelocationBlock.SizeOfBlock};

  DebugEntry = {
      .Type = IMAGE_DEBUG_TYPE_CODEVIEW, .SizeOfData = END - CODE_VIEW, .Rva = CODE_VIEW, .FileOffset = CODE_VIEW};
  Nt.DataDirectory[IMAGE_DIRECTORY_ENTRY_DEBUG] = {offsetof(TEST_IMAGE, DebugEntry), sizeof(DebugEntry)};
}

template <typename Address>
std::vector<UINT8> TEST_IMAGE<Address>::Pe() const {
  return {BytesOf(*this).begin(), BytesOf(*this).end()};
}

template <typename Address>
std::vector<UINT8> TEST_IMAGE<Address>::Te() const {
  const EFI_TE_IMAGE_HEADER Header{
      .Signature = EFI_TE_IMAGE_SIGNATURE,
      .Machine = Nt.FileHeader.Machine,
      .NumberOfSections = static_cast<UINT8>(Nt.FileHeader.NumberOfSections),
      .Subsystem = static_cast<UINT8>(Nt.Subsystem),
      .StrippedSize = offsetof(TEST_IMAGE, CodeSection),
      .AddressOfEntryPoint = Nt.AddressOfEntryPoint,
      .BaseOfCode = Nt.SizeOfHeaders,
      .ImageBase = Nt.ImageBase,
      .RelocationDirectory = Nt.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC],
      .DebugDirectory = Nt.DataDirectory[IMAGE_DIRECTORY_ENTRY_DEBUG],
  };
  const Bytes Kept = BytesOf(*this).subspan(Header.StrippedSize - sizeof(Header));
  std::vector<UINT8> File{Kept.begin(), Kept.end()};
  std::ranges::copy(BytesOf(Header), File.begin());
  return File;
}

template struct TEST_IMAGE<UINT32>;
template struct TEST_IMAGE<UINT64>;
