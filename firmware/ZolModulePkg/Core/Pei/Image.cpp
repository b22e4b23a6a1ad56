// The executable's entry point is FoundationModuleEntry itself: the reload finds FoundationMain by its distance to it.
#include "Pei/PeiMain/PeiMain.h"

static_assert(std::is_convertible_v<decltype(&Ostrel::FoundationModuleEntry), EFI_PEI_CORE_ENTRY_POINT>);
