#pragma once
// CStack: a last-in first-out adaptor over DLinkedList; the top is the first node. Like the
// list, it never owns the data it holds.

#include "charstring/DLinkedList.h"

class CStack : public DLinkedList {
public:
    CStack();
    ~CStack() override;

    int push(void* data);
    // Removes the top element (nothing is returned: read it with top() first).
    void pop();
    void* top();
    unsigned long size() const;
    int isEmpty() const;
    int deleteAll();
};
