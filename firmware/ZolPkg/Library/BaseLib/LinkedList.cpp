// List operations, each behind a check that the list is whole.

#include <Library/DebugLib.h>
#include <Library/ListLib.h>

namespace {

void LinkBetween(LIST_NODE* Entry, LIST_NODE* Previous, LIST_NODE* Next) {
  *Entry = {.ForwardLink = Next, .BackLink = Previous};
  Previous->ForwardLink = Entry;
  Next->BackLink = Entry;
}

}  // namespace

bool InternalBaseLibIsNodeInList(const LIST_NODE* List, const LIST_NODE* Node, bool CheckMembership) {
  ASSERT(List != nullptr);
  ASSERT(List->ForwardLink != nullptr);
  ASSERT(List->BackLink != nullptr);
  ASSERT(Node != nullptr);

  const bool Bounded = PcdMaximumLinkedListLength != 0;
  bool Missing = PcdListMembershipCheck && CheckMembership;
  UINTN Count = 0;
  for (const LIST_NODE* Position = List; Bounded ? Count < PcdMaximumLinkedListLength : Missing;) {
    Position = Position->ForwardLink;
    Missing = Missing && Position != Node;
    ++Count;
    if (Position == List) {
      break;
    }
  }
  if (Bounded) {
    ASSERT(Count < PcdMaximumLinkedListLength);
  }
  return !Missing;
}

LIST_NODE* ListInit(LIST_NODE* ListHead) {
  ASSERT(ListHead != nullptr);
  *ListHead = EmptyList(*ListHead);
  return ListHead;
}

LIST_NODE* ListInsertHead(LIST_NODE* ListHead, LIST_NODE* Entry) {
  ASSERT(InternalBaseLibIsNodeInList(ListHead, Entry, false), "InternalBaseLibIsNodeInList (ListHead, Entry, false)");
  LinkBetween(Entry, ListHead, ListHead->ForwardLink);
  return ListHead;
}

LIST_NODE* ListInsertTail(LIST_NODE* ListHead, LIST_NODE* Entry) {
  ASSERT(InternalBaseLibIsNodeInList(ListHead, Entry, false), "InternalBaseLibIsNodeInList (ListHead, Entry, false)");
  LinkBetween(Entry, ListHead->BackLink, ListHead);
  return ListHead;
}

LIST_NODE* ListFirstNode(const LIST_NODE* List) {
  ASSERT(InternalBaseLibIsNodeInList(List, List, false), "InternalBaseLibIsNodeInList (List, List, false)");
  return List->ForwardLink;
}

LIST_NODE* ListNextNode(const LIST_NODE* List, const LIST_NODE* Node) {
  ASSERT(InternalBaseLibIsNodeInList(List, Node, true), "InternalBaseLibIsNodeInList (List, Node, true)");
  return Node->ForwardLink;
}

bool IsListEmpty(const LIST_NODE* ListHead) {
  ASSERT(InternalBaseLibIsNodeInList(ListHead, ListHead, false),
         "InternalBaseLibIsNodeInList (ListHead, ListHead, false)");
  return ListHead->ForwardLink == ListHead;
}

bool ListIsHead(const LIST_NODE* List, const LIST_NODE* Node) {
  ASSERT(InternalBaseLibIsNodeInList(List, Node, true), "InternalBaseLibIsNodeInList (List, Node, true)");
  return Node == List;
}

LIST_NODE* ListRemoveEntry(const LIST_NODE* Entry) {
  ASSERT(!IsListEmpty(Entry), "!IsListEmpty (Entry)");
  Entry->ForwardLink->BackLink = Entry->BackLink;
  Entry->BackLink->ForwardLink = Entry->ForwardLink;
  return Entry->ForwardLink;
}

LIST_NODE* ListSwapEntries(LIST_NODE* FirstEntry, LIST_NODE* SecondEntry) {
  if (FirstEntry == SecondEntry) {
    return SecondEntry;
  }
  ASSERT(InternalBaseLibIsNodeInList(FirstEntry, SecondEntry, true),
         "InternalBaseLibIsNodeInList (FirstEntry, SecondEntry, true)");

  LIST_NODE* BehindFirst = ListRemoveEntry(FirstEntry);
  if (BehindFirst->BackLink == SecondEntry) {
    ListInsertTail(SecondEntry, FirstEntry);
    return SecondEntry;
  }
  ListInsertHead(SecondEntry, FirstEntry);
  if (BehindFirst != SecondEntry) {
    ListRemoveEntry(SecondEntry);
    ListInsertTail(BehindFirst, SecondEntry);
  }
  return SecondEntry;
}

void CheckRecordSignature(UINTN Signature, UINTN Expected) {
  ASSERT(Signature == Expected, "CR has Bad Signature");
}
