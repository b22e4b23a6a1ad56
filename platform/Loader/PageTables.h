// The identity mapping that UEFI promises to every image.
#pragma once

#include <Base.h>

namespace Loader {

// How many pages the tables take that map every address below Top.
UINTN PageTablePages(UINT64 Top);

// Fills that many pages. The first one is the table for CR3.
void PageTablesBuild(UINT64 Top, void* Pages);

}  // namespace Loader
