#pragma once
// The model's lists own what they point to (DLinkedList itself never does): one way to free them.

#include "charstring/DLinkedList.h"

// Deletes every T that list points to, then the list (null is allowed).
template <typename T>
void DeleteOwnedList(DLinkedList* list)
{
    if (!list)
        return;
    for (unsigned long pos = list->GetFirstPos(); pos; pos = list->GetNextPos(pos))
        delete static_cast<T*>(list->GetAtPos(pos));
    delete list;
}
