// File handles: the file protocol over a node.
#pragma once

#include "Storage/Fat/Node.h"

namespace Fat {

// The handle lives until its Close or Delete.
EFI_STATUS NewHandle(NodeRef Target, bool Writable, EFI_FILE_PROTOCOL** Handle);

}  // namespace Fat
