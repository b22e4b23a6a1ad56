// Directories: rows of slots, of which a file takes one for its short entry and some more for a long name.
#pragma once

#include "Storage/Fat/Chain.h"
#include "Storage/Fat/Name.h"

namespace Fat {

struct ENTRY {
  SHORT_ENTRY Short;
  UINT32 FirstSlot;
  UINT32 ShortSlot;
  CHAR16 Name[MAX_NAME_PIECES * LONG_ENTRY::CHARACTERS + 1];  // The long name, or else the short one.

  bool IsDots() const { return Short.Name == DOT_NAME || Short.Name == DOT_DOT_NAME; }
};

// Gives the first file or directory from Slot on, and moves Slot behind it. EFI_NOT_FOUND at the end.
EFI_STATUS NextEntry(const Chain& Directory, UINT32& Slot, ENTRY& Entry);

// By its long or its short name.
EFI_STATUS FindEntry(const Chain& Directory, NameView Name, ENTRY& Entry);

// Empty when the volume has none.
EFI_STATUS ReadLabel(const Chain& Root, SHORT_TEXT& Label);

// Entry.Short comes filled in but for its name. Name is valid, and not in the directory yet.
EFI_STATUS AddEntry(Chain& Directory, NameView Name, ENTRY& Entry);
EFI_STATUS StoreEntry(const Chain& Directory, const ENTRY& Entry, Chain::Timing When = Chain::Timing::Now);
EFI_STATUS RemoveEntry(const Chain& Directory, const ENTRY& Entry);

// Gives an empty chain the "." and ".." of a new directory, and points Own to it. The root counts as NO_CLUSTER.
EFI_STATUS FormatDirectory(Chain& Directory, SHORT_ENTRY& Own, UINT32 ParentCluster);

}  // namespace Fat
