// The head of a list of the browser's signed records, which knows their type.
#pragma once

#include <Library/ListLib.h>
#include <Library/MemoryAllocationLib.h>

namespace Lorimel {

// Record has a SIGNATURE, a Signature and ListLinks. The list links its records and does not free them; the body of a
// walk may unlink and free the record that it is given.
template <typename Record>
struct RecordList {
  LIST_NODE Head = EmptyList(Head);

  constexpr RecordList() = default;
  RecordList(const RecordList&) = delete;
  RecordList& operator=(const RecordList&) = delete;

  auto Records() const { return RecordsOf<Record, &Record::ListLinks>{Head}; }
  auto begin() const { return Records().begin(); }
  const LIST_NODE* end() const { return &Head; }

  bool Empty() const { return Head.ForwardLink == &Head; }
  Record* First() const { return Records().First(); }
  Record* After(const Record& Other) const { return Records().After(Other); }

  template <typename Predicate>
  Record* Find(Predicate Matches) const {
    return Records().Find(Matches);
  }

  Record& Append(Record& Entry) {
    ListInsertTail(&Head, &Entry.ListLinks);
    return Entry;
  }

  // Appends a new record; null when the pool has run out.
  Record* AppendNew() {
    Record* Entry = PoolNew<Record>().release();
    return Entry != nullptr ? &Append(*Entry) : nullptr;
  }
};

}  // namespace Lorimel
