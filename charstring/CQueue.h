#pragma once
// CQueue: a first-in first-out adaptor over DLinkedList. Like the list, it never owns the data
// it holds.

#include "charstring/DLinkedList.h"

class CQueue : public DLinkedList {
public:
    CQueue();
    ~CQueue() override;

    int enqueue(void* data);
    // Takes the oldest element out of the queue and returns its data (0 for an empty queue);
    // the element that followed it becomes the first and current one.
    void* dequeue();
    int isEmpty() const;
    int deleteAll();
};
