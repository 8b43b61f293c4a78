#pragma once
// DLinkedList: a doubly linked list of untyped pointers with one cursor (the current element).
//
// Ownership: the list owns its nodes, never the data they point to. Whoever puts a pointer in
// frees what it points to, before or after the list lets go of it; no member of the list ever
// calls anything on a data pointer.
//
// A position is a node's address held in an unsigned long; NullPos() (0) means no node. A
// position stays valid until its node is deleted. Indexes count from 0 at the first node and
// walk from the nearer end, so they suit short lists; walks use the cursor or positions.
// Members report success as int 1 and failure as int 0; nothing throws.

class DLinkedList;

class DListNode {
public:
    void*& Data() { return m_data; }
    DListNode*& Next() { return m_next; }
    DListNode*& Prev() { return m_prev; }

private:
    friend class DLinkedList;
    explicit DListNode(void* data) : m_data(data) {}
    ~DListNode() = default;
    DListNode(const DListNode&) = delete;
    DListNode& operator=(const DListNode&) = delete;

    void* m_data;
    DListNode* m_next = nullptr;
    DListNode* m_prev = nullptr;
};

class DLinkedList {
public:
    DLinkedList();
    // Deletes every node (never the data). Virtual, so that a CStack or CQueue may be deleted
    // through a DLinkedList pointer.
    virtual ~DLinkedList();
    // A copy would share the nodes and free them twice.
    DLinkedList(const DLinkedList&) = delete;
    DLinkedList& operator=(const DLinkedList&) = delete;

    // Inserting: the new node becomes the current element.
    int InsertFirst(void* data);
    int InsertLast(void* data);
    int InsertAfterCurr(void* data);
    int InsertBeforeCurr(void* data);
    // Before the node at index; appended when index is not below the count.
    int InsertAt(unsigned long index, void* data);

    // Deleting: a deleted current node passes the cursor to the node that followed it.
    int DeleteFirst();
    int DeleteLast();
    int DeleteCurrent();
    int DeleteAt(unsigned long index);
    // Returns the position of the node that followed (0 after the last, and for pos 0).
    unsigned long DeleteAtPos(unsigned long pos);
    int DeleteAll();

    // Cursor and reading.
    void ToFirst();
    void ToLast();
    void ToNext();
    void ToPrev();
    void To(unsigned long index);
    void ToPos(unsigned long pos);
    int HaveCurrent() const;
    // Without a current element: a library-wide cell set to 0 (one per thread).
    void*& GetCurrent();
    void* GetFirst();
    void* GetLast();
    void* GetNext();
    void* GetPrev();
    void* GetAt(unsigned long index);
    // Without moving the cursor. An index at or above the count (or position 0) is the caller's
    // error; it gets the zero cell rather than a crash.
    void*& GetAtIndex(unsigned long index);
    void*& GetAtPos(unsigned long pos);
    unsigned long GetCount() const;
    int IsEmpty() const;

    // Positions.
    static unsigned long NullPos();
    unsigned long GetFirstPos() const;
    unsigned long GetLastPos() const;
    unsigned long GetCurrentPos() const;
    unsigned long GetNextPos(unsigned long pos) const;
    unsigned long GetPrevPos(unsigned long pos) const;

    // Updating (the old data is not freed).
    int UpdateFirst(void* data);
    int UpdateLast(void* data);
    int UpdateCurrent(void* data);
    int UpdateAt(unsigned long index, void* data);
    int UpdateAtPos(unsigned long pos, void* data);

    void SwapAtPos(unsigned long pos1, unsigned long pos2);
    // Moves every node of other, in order, behind the last node; other ends empty.
    void Absorb(DLinkedList& other);
    void AssertValid() const;

protected:
    // A node holding data with no neighbours (null when it cannot be made), and its release.
    virtual DListNode* AllocLink(void* data) const;
    virtual void FreeLink(DListNode* node) const;

    DListNode* GetFirstLink() const;
    DListNode* GetLastLink() const;
    DListNode* GetCurrLink() const;
    DListNode* GetNextLink() const;
    DListNode* GetPrevLink() const;
    DListNode* GetLinkAt(unsigned long index) const;

private:
    static void*& ZeroCell();
    static DListNode* FromPos(unsigned long pos);
    static unsigned long ToPosition(const DListNode* node);
    int LinkBetween(DListNode* prev, DListNode* next, void* data);
    void Unlink(DListNode* node);

    unsigned long m_count = 0;
    DListNode* m_first = nullptr;
    DListNode* m_last = nullptr;
    DListNode* m_current = nullptr;
};
