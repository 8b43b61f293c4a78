#include "charstring/DLinkedList.h"

#include <new>

DLinkedList::DLinkedList() = default;

DLinkedList::~DLinkedList()
{
    // Through this class's own FreeLink: a derived class is already gone here.
    DeleteAll();
}

// ---- Nodes ----

DListNode* DLinkedList::AllocLink(void* data) const
{
    return new (std::nothrow) DListNode(data);
}

void DLinkedList::FreeLink(DListNode* node) const
{
    delete node;
}

void*& DLinkedList::ZeroCell()
{
    thread_local void* zero = nullptr;
    zero = nullptr;
    return zero;
}

DListNode* DLinkedList::FromPos(unsigned long pos)
{
    return reinterpret_cast<DListNode*>(pos);
}

unsigned long DLinkedList::ToPosition(const DListNode* node)
{
    return reinterpret_cast<unsigned long>(node);
}

int DLinkedList::LinkBetween(DListNode* prev, DListNode* next, void* data)
{
    DListNode* node = AllocLink(data);
    if (!node)
        return 0;
    node->m_next = next;
    node->m_prev = prev;
    (prev ? prev->m_next : m_first) = node;
    (next ? next->m_prev : m_last) = node;
    m_current = node;
    ++m_count;
    return 1;
}

void DLinkedList::Unlink(DListNode* node)
{
    (node->m_prev ? node->m_prev->m_next : m_first) = node->m_next;
    (node->m_next ? node->m_next->m_prev : m_last) = node->m_prev;
    if (m_current == node)
        m_current = node->m_next;
    FreeLink(node);
    --m_count;
}

DListNode* DLinkedList::GetLinkAt(unsigned long index) const
{
    if (!m_first || index >= m_count)
        return nullptr;
    if (index == 0)
        return m_first;
    if (index == m_count - 1)
        return m_last;
    DListNode* node;
    if (index > m_count / 2) {
        node = m_last;
        for (unsigned long i = m_count - 1; node && i > index; --i)
            node = node->m_prev;
    } else {
        node = m_first;
        for (unsigned long i = 0; node && i < index; ++i)
            node = node->m_next;
    }
    return node;
}

DListNode* DLinkedList::GetFirstLink() const { return m_first; }
DListNode* DLinkedList::GetLastLink() const { return m_last; }
DListNode* DLinkedList::GetCurrLink() const { return m_current; }
DListNode* DLinkedList::GetNextLink() const { return m_current ? m_current->m_next : nullptr; }
DListNode* DLinkedList::GetPrevLink() const { return m_current ? m_current->m_prev : nullptr; }

// ---- Inserting ----

int DLinkedList::InsertFirst(void* data)
{
    return LinkBetween(nullptr, m_first, data);
}

int DLinkedList::InsertLast(void* data)
{
    return LinkBetween(m_last, nullptr, data);
}

int DLinkedList::InsertAfterCurr(void* data)
{
    return m_current ? LinkBetween(m_current, m_current->m_next, data) : 0;
}

int DLinkedList::InsertBeforeCurr(void* data)
{
    return m_current ? LinkBetween(m_current->m_prev, m_current, data) : 0;
}

int DLinkedList::InsertAt(unsigned long index, void* data)
{
    DListNode* at = GetLinkAt(index);
    if (!at)
        return InsertLast(data);
    return LinkBetween(at->m_prev, at, data);
}

// ---- Deleting ----

int DLinkedList::DeleteFirst()
{
    if (!m_first)
        return 0;
    Unlink(m_first);
    return 1;
}

int DLinkedList::DeleteLast()
{
    if (!m_last)
        return 0;
    Unlink(m_last);
    return 1;
}

int DLinkedList::DeleteCurrent()
{
    if (!m_current)
        return 0;
    Unlink(m_current);
    return 1;
}

int DLinkedList::DeleteAt(unsigned long index)
{
    DListNode* node = GetLinkAt(index);
    if (!node)
        return 0;
    Unlink(node);
    return 1;
}

unsigned long DLinkedList::DeleteAtPos(unsigned long pos)
{
    DListNode* node = FromPos(pos);
    if (!node)
        return 0;
    DListNode* next = node->m_next;
    Unlink(node);
    return ToPosition(next);
}

int DLinkedList::DeleteAll()
{
    if (!m_last)
        return 0;
    while (m_last)
        Unlink(m_last);
    m_current = nullptr;
    return 1;
}

// ---- Cursor and reading ----

void DLinkedList::ToFirst() { m_current = m_first; }
void DLinkedList::ToLast() { m_current = m_last; }
void DLinkedList::ToNext() { m_current = m_current ? m_current->m_next : nullptr; }
void DLinkedList::ToPrev() { m_current = m_current ? m_current->m_prev : nullptr; }
void DLinkedList::To(unsigned long index) { m_current = GetLinkAt(index); }
void DLinkedList::ToPos(unsigned long pos) { m_current = FromPos(pos); }

int DLinkedList::HaveCurrent() const
{
    return m_current ? 1 : 0;
}

void*& DLinkedList::GetCurrent()
{
    return m_current ? m_current->m_data : ZeroCell();
}

void* DLinkedList::GetFirst()
{
    ToFirst();
    return m_current ? m_current->m_data : nullptr;
}

void* DLinkedList::GetLast()
{
    ToLast();
    return m_current ? m_current->m_data : nullptr;
}

void* DLinkedList::GetNext()
{
    ToNext();
    return m_current ? m_current->m_data : nullptr;
}

void* DLinkedList::GetPrev()
{
    ToPrev();
    return m_current ? m_current->m_data : nullptr;
}

void* DLinkedList::GetAt(unsigned long index)
{
    To(index);
    return m_current ? m_current->m_data : nullptr;
}

void*& DLinkedList::GetAtIndex(unsigned long index)
{
    DListNode* node = GetLinkAt(index);
    return node ? node->m_data : ZeroCell();
}

void*& DLinkedList::GetAtPos(unsigned long pos)
{
    DListNode* node = FromPos(pos);
    return node ? node->m_data : ZeroCell();
}

unsigned long DLinkedList::GetCount() const
{
    return m_count;
}

int DLinkedList::IsEmpty() const
{
    return m_count == 0 ? 1 : 0;
}

// ---- Positions ----

unsigned long DLinkedList::NullPos() { return 0; }
unsigned long DLinkedList::GetFirstPos() const { return ToPosition(m_first); }
unsigned long DLinkedList::GetLastPos() const { return ToPosition(m_last); }
unsigned long DLinkedList::GetCurrentPos() const { return ToPosition(m_current); }

unsigned long DLinkedList::GetNextPos(unsigned long pos) const
{
    DListNode* node = FromPos(pos);
    return node ? ToPosition(node->m_next) : 0;
}

unsigned long DLinkedList::GetPrevPos(unsigned long pos) const
{
    DListNode* node = FromPos(pos);
    return node ? ToPosition(node->m_prev) : 0;
}

// ---- Updating ----

int DLinkedList::UpdateFirst(void* data)
{
    m_current = m_first;
    return UpdateCurrent(data);
}

int DLinkedList::UpdateLast(void* data)
{
    m_current = m_last;
    return UpdateCurrent(data);
}

int DLinkedList::UpdateCurrent(void* data)
{
    if (!m_current)
        return 0;
    m_current->m_data = data;
    return 1;
}

int DLinkedList::UpdateAt(unsigned long index, void* data)
{
    To(index);
    return UpdateCurrent(data);
}

int DLinkedList::UpdateAtPos(unsigned long pos, void* data)
{
    DListNode* node = FromPos(pos);
    if (!node)
        return 0;
    node->m_data = data;
    return 1;
}

// ---- Other ----

void DLinkedList::SwapAtPos(unsigned long pos1, unsigned long pos2)
{
    DListNode* a = FromPos(pos1);
    DListNode* b = FromPos(pos2);
    if (!a || !b || a == b || a->m_data == b->m_data)
        return;
    void* data = a->m_data;
    a->m_data = b->m_data;
    b->m_data = data;
}

void DLinkedList::Absorb(DLinkedList& other)
{
    if (&other == this || !other.m_first)
        return;
    other.m_first->m_prev = m_last;
    (m_last ? m_last->m_next : m_first) = other.m_first;
    m_last = other.m_last;
    m_count += other.m_count;
    other.m_first = other.m_last = other.m_current = nullptr;
    other.m_count = 0;
}

void DLinkedList::AssertValid() const
{
}
