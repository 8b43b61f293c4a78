#include "charstring/CQueue.h"

CQueue::CQueue() = default;
CQueue::~CQueue() = default;

int CQueue::enqueue(void* data) { return InsertLast(data); }

void* CQueue::dequeue()
{
    // A queue hands each element out once: the first node is made current, read and unlinked.
    void* data = GetFirst();
    DeleteCurrent();
    return data;
}

int CQueue::isEmpty() const { return IsEmpty(); }
int CQueue::deleteAll() { return DeleteAll(); }
