// Pages of 2 MiB, the largest that every x86-64 processor has, cost one table for each GiB. The range registers decide
// what is cached.
#include "Loader/PageTables.h"

namespace Loader {
namespace {

constexpr UINTN ENTRIES_PER_TABLE = EFI_PAGE_SIZE / sizeof(UINT64);
constexpr UINT64 LARGE_PAGE_SIZE = 2_MiB;
constexpr UINT64 DIRECTORY_REACH = LARGE_PAGE_SIZE * ENTRIES_PER_TABLE;
constexpr UINT64 POINTER_TABLE_REACH = DIRECTORY_REACH * ENTRIES_PER_TABLE;

constexpr UINT64 PRESENT = 0x01;
constexpr UINT64 WRITABLE = 0x02;
constexpr UINT64 LARGE_PAGE = 0x80;

UINTN TablesFor(UINT64 Top, UINT64 Reach) {
  return AlignUp(Top, Reach) / Reach;
}

// Fills consecutive tables with Count entries, Step apart from First on. Returns the next table.
UINT64* FillLevel(UINT64* Entries, UINTN Count, UINT64 First, UINT64 Step) {
  const UINTN Slots = AlignUp(Count, ENTRIES_PER_TABLE);
  for (UINTN Index = 0; Index < Slots; ++Index) {
    Entries[Index] = Index < Count ? (First + Index * Step) | PRESENT | WRITABLE : 0;
  }
  return Entries + Slots;
}

}  // namespace

UINTN PageTablePages(UINT64 Top) {
  return 1 + TablesFor(Top, POINTER_TABLE_REACH) + TablesFor(Top, DIRECTORY_REACH);
}

void PageTablesBuild(UINT64 Top, void* Pages) {
  const UINTN PointerTables = TablesFor(Top, POINTER_TABLE_REACH);
  const UINTN Directories = TablesFor(Top, DIRECTORY_REACH);
  auto* Next = static_cast<UINT64*>(Pages);
  Next = FillLevel(Next, PointerTables, AddressOf(Next) + EFI_PAGE_SIZE, EFI_PAGE_SIZE);
  Next = FillLevel(Next, Directories, AddressOf(Next) + PagesToSize(PointerTables), EFI_PAGE_SIZE);
  FillLevel(Next, Directories * ENTRIES_PER_TABLE, LARGE_PAGE, LARGE_PAGE_SIZE);
}

}  // namespace Loader
