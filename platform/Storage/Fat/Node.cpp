// Opens, creates, changes and removes files. A directory entry never claims more than its chain already holds.
#include "Storage/Fat/Node.h"

#include "Storage/Fat/Time.h"

namespace Fat {
namespace {

// Keeps a counted node for each open file or directory and turns changes of a file into changes of
// its cluster chain and its directory entry. Each node but the root holds a reference to its
// parent, and writes its own entry through the parent's chain. The order of the two changes
// matters: growth extends and fills the chain before the entry, while shrinking and removal change
// the entry before they free clusters.
NodeRef NewNode(Volume& Home, NodeRef Parent, const ENTRY& Entry) {
  // A new node counts no references. The first Share makes it one, and from then on NodeReleaser
  // decides when it goes.
  Node* Made = PoolNew<Node>(Home, std::move(Parent), Entry).release();
  return Made != nullptr ? Made->Share() : nullptr;
}

}  // namespace

void NodeReleaser::operator()(Node* Released) const {
  if (--Released->References != 0) {
    return;
  }
  // Only nodes with a parent were put in a list. The reference in Above still keeps that list
  // alive here.
  if (Released->Above) {
    ListRemoveEntry(&Released->Link);
  }
  PoolDeleter{}(Released);
}

EFI_STATUS Node::OpenRoot(PoolPtr<Volume> Home, NodeRef& Root) {
  ENTRY Entry{};
  Entry.Short.Attributes = EFI_FILE_DIRECTORY;
  Root = Home ? NewNode(*Home, nullptr, Entry) : nullptr;
  if (!Root) {
    return EFI_OUT_OF_RESOURCES;
  }
  Root->KeptVolume = std::move(Home);
  return Root->Data.LoadRoot();
}

Node::Node(Volume& Home, NodeRef Parent, const ENTRY& Entry) : Above{std::move(Parent)}, Own{Entry}, Data{Home} {
  if (Above) {
    ListInsertTail(&Above->OpenChildren, &Link);
  }
}

NodeRef Node::Share() {
  ++References;
  return NodeRef{this};
}

Node& Node::Root() {
  Node* Top = this;
  while (Top->Above) {
    Top = Top->Parent();
  }
  return *Top;
}

EFI_STATUS Node::OpenChild(NameView Name, NodeRef& Child) {
  ENTRY Entry;
  RETURN_IF_ERROR(FindEntry(Data, Name, Entry));
  return OpenEntry(Entry, Child);
}

EFI_STATUS Node::OpenEntry(const ENTRY& Entry, NodeRef& Child) {
  for (Node& Open : RecordsOf<Node>(OpenChildren)) {
    // The short entry's slot identifies a file within its directory, so a second open shares the
    // node that is already there.
    if (Open.Own.ShortSlot == Entry.ShortSlot) {
      Child = Open.Share();
      return EFI_SUCCESS;
    }
  }
  Child = NewNode(Owner(), Share(), Entry);
  return Child ? Child->Data.Load(Entry.Short) : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS Node::CreateChild(NameView Name, UINT8 Attributes, NodeRef& Child) {
  if (!IsValidName(Name)) {
    return EFI_INVALID_PARAMETER;
  }
  ENTRY Entry{};
  Entry.Short.Attributes = Attributes;
  Entry.Short.Created = Entry.Short.Modified = CurrentStamp();
  Entry.Short.AccessDate = Entry.Short.Created.Date;

  Chain Contents{Owner()};
  if (Fat::IsDirectory(Entry.Short)) {
    // The new directory is filled before an entry points to it. Where the parent is the root, FAT
    // wants no cluster named for it.
    RETURN_IF_ERROR(FormatDirectory(Contents, Entry.Short, Above ? Data.FirstCluster() : NO_CLUSTER));
  }
  if (const EFI_STATUS Status = AddEntry(Data, Name, Entry); EFI_ERROR(Status)) {
    if (Status == EFI_VOLUME_FULL) {
      RETURN_IF_ERROR(Contents.ShrinkTo(0));
    }
    return Status;
  }
  return OpenEntry(Entry, Child);
}

EFI_STATUS Node::Write(UINT64 Position, Bytes NewData) {
  if (!RangeFits(Position, NewData.size(), MAX_FILE_SIZE)) {
    return EFI_VOLUME_FULL;
  }
  const UINT64 NewSize = std::max(Size(), Position + NewData.size());
  RETURN_IF_ERROR(Data.GrowTo(NewSize, Chain::Filling::Any));
  // The chain grew without being cleared, so old bytes in the gap must go. Writing 10 bytes at 150
  // to a file of 100 makes NewSize 160 and clears bytes 100 to 149.
  if (Position > Size()) {
    RETURN_IF_ERROR(Data.Clear(Size(), Position - Size()));
  }
  RETURN_IF_ERROR(Data.Write(Position, NewData));
  return StoreSize(NewSize);
}

EFI_STATUS Node::Resize(UINT64 NewSize) {
  if (NewSize > Size()) {
    // An empty write at the new end leaves only the gap to fill, with zeros.
    return Write(NewSize, {});
  }
  // The smaller entry may wait: the old one stays true until the table changes, and a file that is emptied and filled
  // again, as a save does, often ends with the entry that it had.
  RETURN_IF_ERROR(StoreSize(NewSize, Chain::Timing::Later));
  return Data.ShrinkTo(NewSize);
}

EFI_STATUS Node::StoreSize(UINT64 NewSize, Chain::Timing When) {
  SHORT_ENTRY Changed = Own.Short;
  Changed.Size = NewSize;
  // An empty file has no chain, so its entry must name no cluster.
  SetFirstCluster(Changed, NewSize != 0 ? Data.FirstCluster() : NO_CLUSTER);
  Changed.Attributes |= EFI_FILE_ARCHIVE;
  Changed.Modified = CurrentStamp();
  return Store(Changed, When);
}

EFI_STATUS Node::Store(const SHORT_ENTRY& Changed, Chain::Timing When) {
  if (BytesEqual(BytesOf(Changed), BytesOf(Own.Short))) {
    return EFI_SUCCESS;
  }
  if (!Above) {
    return EFI_ACCESS_DENIED;
  }
  Own.Short = Changed;
  return StoreEntry(Above->Data, Own, When);
}

EFI_STATUS Node::Remove() {
  // The caller's own reference is the one allowed. Open children hold references too, so their
  // directory is refused here.
  if (!Above || References > 1) {
    return EFI_ACCESS_DENIED;
  }
  if (IsDirectory()) {
    RETURN_IF_ERROR(CheckEmpty());
  }
  RETURN_IF_ERROR(RemoveEntry(Above->Data, Own));
  return Data.ShrinkTo(0);
}

EFI_STATUS Node::CheckEmpty() const {
  ENTRY Entry;
  UINT32 Slot = 0;
  EFI_STATUS Status;
  while ((Status = NextEntry(Data, Slot, Entry)) == EFI_SUCCESS) {
    if (!Entry.IsDots()) {
      return EFI_ACCESS_DENIED;
    }
  }
  return Status == EFI_NOT_FOUND ? EFI_SUCCESS : Status;
}

}  // namespace Fat
