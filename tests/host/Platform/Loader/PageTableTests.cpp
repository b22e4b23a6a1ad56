// The loader's page tables, walked as the processor walks them.
#include <gtest/gtest.h>

#include <optional>

#include "Loader/PageTables.h"

namespace {

struct alignas(EFI_PAGE_SIZE) TABLE {
  UINT64 Entries[512];
};

std::optional<UINT64> Translate(const TABLE* Table, UINT64 Address) {
  UINT64 Entry = 0;
  for (const int Shift : {39, 30, 21}) {
    Entry = Table->Entries[Address >> Shift & 511];
    if ((Entry & 0x83) != (Shift == 21 ? 0x83 : 0x03)) {
      return std::nullopt;
    }
    Table = PointerTo<TABLE>(AlignDown(Entry, EFI_PAGE_SIZE));
  }
  return AlignDown(Entry, 2_MiB) + Address % 2_MiB;
}

TEST(PageTables, MapEveryAddressBelowTheTopToItself) {
  for (const UINT64 Top : {4_GiB, 4_GiB + 16_MiB, 512_GiB, 513_GiB}) {
    std::vector<TABLE> Tables(Loader::PageTablePages(Top));
    Loader::PageTablesBuild(Top, Tables.data());
    for (const UINT64 Address : {UINT64{0}, 3_MiB, 1_GiB, Top / 2, Top - 1}) {
      EXPECT_EQ(Translate(Tables.data(), Address), Address);
    }
    EXPECT_EQ(Translate(Tables.data(), AlignUp(Top, 1_GiB)), std::nullopt);
  }
}

}  // namespace
