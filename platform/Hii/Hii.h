// The stand-in's HII services: the database, string and configuration routing protocols.
#pragma once

#include <Base.h>

namespace Hii {

EFI_STATUS Install();

}  // namespace Hii
