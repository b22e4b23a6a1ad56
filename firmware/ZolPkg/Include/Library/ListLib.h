// Circular doubly linked lists whose nodes are embedded in signed records.
#pragma once

#include <Base.h>
#include <Library/DebugLib.h>

// A walk that has not come back to the head after this many nodes is on a damaged list. 0 switches the count off.
inline FIXED UINT32 PcdMaximumLinkedListLength = 1'000'000;
inline FIXED bool PcdListMembershipCheck = false;

struct LIST_NODE {
  LIST_NODE* ForwardLink;
  LIST_NODE* BackLink;
};

// The initialiser of a head that is empty from the start: `LIST_NODE gOptions = EmptyList(gOptions);`
constexpr LIST_NODE EmptyList(LIST_NODE& Head) {
  return {&Head, &Head};
}

// What every operation below asserts first: that List is a closed ring and, when asked and switched on, holds Node.
bool InternalBaseLibIsNodeInList(const LIST_NODE* List, const LIST_NODE* Node, bool CheckMembership);

LIST_NODE* ListInit(LIST_NODE* ListHead);
LIST_NODE* ListInsertHead(LIST_NODE* ListHead, LIST_NODE* Entry);
LIST_NODE* ListInsertTail(LIST_NODE* ListHead, LIST_NODE* Entry);
LIST_NODE* ListFirstNode(const LIST_NODE* List);
LIST_NODE* ListNextNode(const LIST_NODE* List, const LIST_NODE* Node);
bool IsListEmpty(const LIST_NODE* ListHead);
bool ListIsHead(const LIST_NODE* List, const LIST_NODE* Node);

// Returns the node that followed Entry, and leaves Entry's own links as they were.
LIST_NODE* ListRemoveEntry(const LIST_NODE* Entry);

// Returns SecondEntry.
LIST_NODE* ListSwapEntries(LIST_NODE* FirstEntry, LIST_NODE* SecondEntry);

// A signed record looks like this:
//
//   struct OPTION {
//     static constexpr UINTN SIGNATURE = Signature32("Optn");
//     UINTN Signature = SIGNATURE;
//     LIST_NODE Link;
//   };

void CheckRecordSignature(UINTN Signature, UINTN Expected);

// The record that embeds a link or an interface: `ContainerOf(This, &DISK::BlockIo)`.
template <typename Record, typename Member>
Record& ContainerOf(const std::type_identity_t<Member>* Embedded, Member Record::*Field) {
  // In the C++ ABI of both builds, a pointer to a data member is that member's offset.
  Record& Container = *PointerTo<Record>(AddressOf(Embedded) - std::bit_cast<UINTN>(Field));
  CheckRecordSignature(Container.Signature, Record::SIGNATURE);
  return Container;
}

// The records of a list, first to last: `for (OPTION& Option : RecordsOf<OPTION>(Options))`. The walk looks one node
// ahead, so the body may unlink and free the record that it is given, but no other.
template <typename Record, LIST_NODE Record::*Link = &Record::Link>
class RecordsOf {
 public:
  class Iterator {
   public:
    explicit Iterator(const LIST_NODE* Node) : Node{Node}, Next{Node->ForwardLink} {}
    Record& operator*() const { return ContainerOf(Node, Link); }
    void operator++() { *this = Iterator{Next}; }
    bool operator==(const LIST_NODE* Other) const { return Node == Other; }

   private:
    const LIST_NODE* Node;
    const LIST_NODE* Next;
  };

  explicit RecordsOf(const LIST_NODE& Head) : Head{&Head} {}

  Iterator begin() const { return Iterator{ListFirstNode(Head)}; }
  const LIST_NODE* end() const { return Head; }

  // These give null when there is no such record.
  Record* First() const { return At(Head->ForwardLink); }
  Record* Last() const { return At(Head->BackLink); }
  Record* After(const Record& Other) const { return At((Other.*Link).ForwardLink); }
  Record* Before(const Record& Other) const { return At((Other.*Link).BackLink); }

  template <typename Predicate>
  Record* Find(Predicate Matches) const {
    for (Record& Candidate : *this) {
      if (Matches(Candidate)) {
        return &Candidate;
      }
    }
    return nullptr;
  }

  UINTN Count() const {
    UINTN Records = 0;
    for (Iterator Position = begin(); Position != end(); ++Position) {
      ++Records;
    }
    return Records;
  }

 private:
  Record* At(const LIST_NODE* Node) const { return Node == Head ? nullptr : &ContainerOf(Node, Link); }

  const LIST_NODE* Head;
};
