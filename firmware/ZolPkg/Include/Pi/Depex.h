// Dependency expressions: postfix programs over GUIDs that say when a module may run.
#pragma once

#include <Base.h>

enum EFI_DEPEX_OPCODE : UINT8 {
  EFI_DEP_BEFORE = 0x00,
  EFI_DEP_AFTER = 0x01,
  EFI_DEP_PUSH = 0x02,  // A GUID follows.
  EFI_DEP_AND = 0x03,
  EFI_DEP_OR = 0x04,
  EFI_DEP_NOT = 0x05,
  EFI_DEP_TRUE = 0x06,
  EFI_DEP_FALSE = 0x07,
  EFI_DEP_END = 0x08,
};
