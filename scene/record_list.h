// Lists of records linked through a Next pointer in their first word. The first word is read and
// written as bytes, so records whose type is only declared here can be linked as well.
#pragma once

#include <cstring>

template <typename Record>
Record* nextRecord(const Record* record) {
  Record* next;
  std::memcpy(&next, static_cast<const void*>(record), sizeof next);
  return next;
}

// Links the list `tail` after the last record of the list at `head`.
template <typename Record>
void appendList(Record** head, Record* tail) {
  if (tail == nullptr) return;
  if (*head == nullptr) {
    *head = tail;
    return;
  }
  Record* last = *head;
  while (Record* next = nextRecord(last)) last = next;
  std::memcpy(static_cast<void*>(last), &tail, sizeof tail);
}
