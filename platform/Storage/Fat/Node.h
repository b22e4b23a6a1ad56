// The open files and directories of a volume.
#pragma once

#include <Library/ListLib.h>

#include "Storage/Fat/Directory.h"

namespace Fat {

class Node;

struct NodeReleaser {
  void operator()(Node* Released) const;
};

// One of the references that keep a node.
using NodeRef = std::unique_ptr<Node, NodeReleaser>;

// All handles of a file share its node, and so see each other's changes. A node keeps its parent, and the root keeps
// the volume. Callers get the volume's permission before they change anything.
class Node {
 public:
  static EFI_STATUS OpenRoot(PoolPtr<Volume> Home, NodeRef& Root);

  Node(Volume& Home, NodeRef Parent, const ENTRY& Entry);

  NodeRef Share();
  Node& Root();
  Node* Parent() const { return Above.get(); }
  Volume& Owner() const { return Data.Owner(); }
  const Chain& Contents() const { return Data; }
  const ENTRY& Entry() const { return Own; }
  bool IsDirectory() const { return Fat::IsDirectory(Own.Short); }
  bool IsReadOnly() const { return !IsDirectory() && (Own.Short.Attributes & EFI_FILE_READ_ONLY) != 0; }
  UINT64 Size() const { return Own.Short.Size; }

  EFI_STATUS OpenChild(NameView Name, NodeRef& Child);
  EFI_STATUS CreateChild(NameView Name, UINT8 Attributes, NodeRef& Child);

  // A file grows with zeros. When the volume is too full for all of a change, none of it happens.
  EFI_STATUS Write(UINT64 Position, Bytes NewData);
  EFI_STATUS Resize(UINT64 NewSize);

  EFI_STATUS Store(const SHORT_ENTRY& Changed, Chain::Timing When = Chain::Timing::Now);

  // EFI_ACCESS_DENIED for the root, for a directory with entries, and while there is another reference.
  EFI_STATUS Remove();

  // For the parent's list of open children.
  static constexpr UINTN SIGNATURE = Signature32("FatN");
  UINTN Signature = SIGNATURE;
  LIST_NODE Link{};

 private:
  friend NodeReleaser;

  EFI_STATUS OpenEntry(const ENTRY& Entry, NodeRef& Child);
  EFI_STATUS StoreSize(UINT64 NewSize, Chain::Timing When = Chain::Timing::Now);
  EFI_STATUS CheckEmpty() const;

  UINTN References = 0;
  PoolPtr<Volume> KeptVolume;
  NodeRef Above;
  LIST_NODE OpenChildren = EmptyList(OpenChildren);
  ENTRY Own;
  Chain Data;
};

}  // namespace Fat
