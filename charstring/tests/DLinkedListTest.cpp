// The list's cursor rules, positions, deletion walks, Absorb, and the stack and queue.
#include "charstring/CQueue.h"
#include "charstring/CStack.h"
#include "charstring/DLinkedList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Elements are the letters of a small static array, so a list's content reads as a word.
char g_items[] = "abcdefghijklmnopqrstuvwxyz";
void* Item(char c) { return &g_items[c - 'a']; }

std::string Contents(DLinkedList& list)
{
    std::string s;
    for (unsigned long pos = list.GetFirstPos(); pos; pos = list.GetNextPos(pos))
        s += *static_cast<char*>(list.GetAtPos(pos));
    return s;
}

std::string Backwards(DLinkedList& list)
{
    std::string s;
    for (unsigned long pos = list.GetLastPos(); pos; pos = list.GetPrevPos(pos))
        s += *static_cast<char*>(list.GetAtPos(pos));
    return s;
}

char Current(DLinkedList& list)
{
    return list.HaveCurrent() ? *static_cast<char*>(list.GetCurrent()) : '-';
}

void Fill(DLinkedList& list, const char* word)
{
    for (const char* p = word; *p; ++p)
        ASSERT_EQ(list.InsertLast(Item(*p)), 1);
}

TEST(DLinkedList, EmptyList)
{
    DLinkedList list;
    EXPECT_EQ(list.GetFirst(), nullptr);
    EXPECT_EQ(list.DeleteFirst(), 0);
    EXPECT_EQ(list.DeleteLast(), 0);
    EXPECT_EQ(list.DeleteCurrent(), 0);
    EXPECT_EQ(list.DeleteAll(), 0);
    EXPECT_EQ(list.DeleteAt(0), 0);
    EXPECT_EQ(list.DeleteAtPos(0), 0u);
    EXPECT_EQ(list.InsertBeforeCurr(Item('a')), 0);
    EXPECT_EQ(list.InsertAfterCurr(Item('a')), 0);
    EXPECT_EQ(list.UpdateFirst(Item('a')), 0);
    EXPECT_EQ(list.UpdateCurrent(Item('a')), 0);
    EXPECT_EQ(list.UpdateAtPos(0, Item('a')), 0);
    EXPECT_EQ(list.HaveCurrent(), 0);
    EXPECT_EQ(list.IsEmpty(), 1);
    EXPECT_EQ(list.GetFirstPos(), DLinkedList::NullPos());
    void*& zero = list.GetCurrent();
    EXPECT_EQ(zero, nullptr);
    zero = Item('j'); // written by a careless caller...
    EXPECT_EQ(list.GetCurrent(), nullptr); // ...and reset when handed out again
    EXPECT_EQ(list.GetAtIndex(3), nullptr);
}

struct CursorRow {
    const char* label;
    void (*op)(DLinkedList&);
    const char* contents;
    char current; // '-' for none
};

TEST(DLinkedList, InsertsDeletesAndTheCursor)
{
    const CursorRow rows[] = {
        {"insert first", [](DLinkedList& l) { l.InsertFirst(Item('x')); }, "xabc", 'x'},
        {"insert last", [](DLinkedList& l) { l.InsertLast(Item('x')); }, "abcx", 'x'},
        {"insert after current", [](DLinkedList& l) { l.To(1); l.InsertAfterCurr(Item('x')); }, "abxc", 'x'},
        {"insert before current", [](DLinkedList& l) { l.To(0); l.InsertBeforeCurr(Item('x')); }, "xabc", 'x'},
        {"insert at 0", [](DLinkedList& l) { l.InsertAt(0, Item('x')); }, "xabc", 'x'},
        {"insert at 2", [](DLinkedList& l) { l.InsertAt(2, Item('x')); }, "abxc", 'x'},
        {"insert past end appends", [](DLinkedList& l) { l.InsertAt(7, Item('x')); }, "abcx", 'x'},
        {"delete current moves on", [](DLinkedList& l) { l.To(1); l.DeleteCurrent(); }, "ac", 'c'},
        {"delete last current", [](DLinkedList& l) { l.ToLast(); l.DeleteCurrent(); }, "ab", '-'},
        {"delete first keeps cursor", [](DLinkedList& l) { l.To(2); l.DeleteFirst(); }, "bc", 'c'},
        {"delete first when current", [](DLinkedList& l) { l.ToFirst(); l.DeleteFirst(); }, "bc", 'b'},
        {"delete last", [](DLinkedList& l) { l.ToFirst(); l.DeleteLast(); }, "ab", 'a'},
        {"delete at", [](DLinkedList& l) { l.DeleteAt(1); }, "ac", 'c'},
        {"delete at out of range", [](DLinkedList& l) { l.DeleteAt(3); }, "abc", 'c'},
        {"delete all", [](DLinkedList& l) { l.DeleteAll(); }, "", '-'},
        {"get at out of range", [](DLinkedList& l) { l.GetAt(5); }, "abc", '-'},
        {"to 2 reaches last", [](DLinkedList& l) { l.To(2); }, "abc", 'c'},
        {"to pos 0", [](DLinkedList& l) { l.ToPos(0); }, "abc", '-'},
        {"next past end", [](DLinkedList& l) { l.ToLast(); l.ToNext(); }, "abc", '-'},
        {"prev before first", [](DLinkedList& l) { l.ToFirst(); l.ToPrev(); }, "abc", '-'},
        {"next without current", [](DLinkedList& l) { l.ToPos(0); l.ToNext(); }, "abc", '-'},
        {"update first", [](DLinkedList& l) { l.UpdateFirst(Item('x')); }, "xbc", 'x'},
        {"update last", [](DLinkedList& l) { l.ToFirst(); l.UpdateLast(Item('x')); }, "abx", 'x'},
        {"update current", [](DLinkedList& l) { l.To(1); l.UpdateCurrent(Item('x')); }, "axc", 'x'},
        {"update at", [](DLinkedList& l) { l.UpdateAt(1, Item('x')); }, "axc", 'x'},
        {"update at out of range", [](DLinkedList& l) { l.UpdateAt(3, Item('x')); }, "abc", '-'},
        {"update at pos keeps cursor", [](DLinkedList& l) { l.ToFirst(); l.UpdateAtPos(l.GetLastPos(), Item('x')); }, "abx", 'a'},
        {"swap keeps the cursor's node", [](DLinkedList& l) { l.SwapAtPos(l.GetFirstPos(), l.GetLastPos()); }, "cba", 'a'},
        {"swap same", [](DLinkedList& l) { l.SwapAtPos(l.GetFirstPos(), l.GetFirstPos()); }, "abc", 'c'},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        DLinkedList list;
        Fill(list, "abc"); // the last insert leaves "c" current
        row.op(list);
        EXPECT_EQ(Contents(list), row.contents);
        std::string contents(row.contents);
        EXPECT_EQ(Backwards(list), std::string(contents.rbegin(), contents.rend()));
        EXPECT_EQ(list.GetCount(), contents.size());
        EXPECT_EQ(Current(list), row.current);
    }
}

TEST(DLinkedList, IndexWalksFromBothEnds)
{
    DLinkedList list;
    Fill(list, "abcdefghij");
    std::string seen;
    for (unsigned long i = 0; i < list.GetCount(); ++i)
        seen += *static_cast<char*>(list.GetAtIndex(i));
    EXPECT_EQ(seen, "abcdefghij");
    EXPECT_EQ(list.GetAt(10), nullptr);
    EXPECT_EQ(*static_cast<char*>(list.GetAt(6)), 'g');
    EXPECT_EQ(*static_cast<char*>(list.GetAt(4)), 'e');
    list.ToFirst();
    void* before = list.GetCurrent();
    (void)list.GetAtIndex(7); // reading by index leaves the cursor alone
    EXPECT_EQ(list.GetCurrent(), before);
}

TEST(DLinkedList, WalkStopsAtNullData)
{
    DLinkedList list;
    list.InsertLast(Item('a'));
    list.InsertLast(nullptr);
    list.InsertLast(Item('c'));
    int visited = 0;
    for (void* p = list.GetFirst(); p; p = list.GetNext())
        ++visited;
    EXPECT_EQ(visited, 1);
}

TEST(DLinkedList, DeleteAtPosWalk)
{
    DLinkedList list;
    Fill(list, "abcdef");
    unsigned long second = list.GetNextPos(list.GetFirstPos());
    EXPECT_EQ(list.DeleteAtPos(list.GetFirstPos()), second);
    EXPECT_EQ(list.GetFirstPos(), second);
    // Delete every vowel while walking by positions.
    for (unsigned long pos = list.GetFirstPos(); pos;) {
        char c = *static_cast<char*>(list.GetAtPos(pos));
        pos = (c == 'e') ? list.DeleteAtPos(pos) : list.GetNextPos(pos);
    }
    EXPECT_EQ(Contents(list), "bcdf");
    EXPECT_EQ(Backwards(list), "fdcb");
    EXPECT_EQ(list.DeleteAtPos(list.GetLastPos()), 0u);
    EXPECT_EQ(list.GetCount(), 3u);
}

TEST(DLinkedList, Absorb)
{
    DLinkedList a, b, empty;
    Fill(a, "ab");
    Fill(b, "cde");
    a.ToFirst();
    a.Absorb(b);
    EXPECT_EQ(Contents(a), "abcde");
    EXPECT_EQ(Backwards(a), "edcba");
    EXPECT_EQ(a.GetCount(), 5u);
    EXPECT_EQ(Current(a), 'a');
    EXPECT_EQ(b.GetCount(), 0u);
    EXPECT_EQ(b.HaveCurrent(), 0);
    EXPECT_EQ(b.GetFirstPos(), 0u);
    a.Absorb(a);
    a.Absorb(empty);
    EXPECT_EQ(Contents(a), "abcde");
    empty.Absorb(a);
    EXPECT_EQ(Contents(empty), "abcde");
    EXPECT_EQ(Backwards(empty), "edcba");
    EXPECT_EQ(empty.HaveCurrent(), 0);
    // b is still a working list.
    b.InsertLast(Item('j'));
    EXPECT_EQ(b.GetCount(), 1u);
}

// Counts the nodes the list makes and frees; the data pointers are poisoned so that any use of
// them by the list would crash.
class CountingList : public DLinkedList {
public:
    ~CountingList() { DeleteAll(); }
    mutable int made = 0;
    mutable int freed = 0;

protected:
    DListNode* AllocLink(void* data) const override
    {
        ++made;
        return DLinkedList::AllocLink(data);
    }
    void FreeLink(DListNode* node) const override
    {
        ++freed;
        DLinkedList::FreeLink(node);
    }
};

TEST(DLinkedList, NeverTouchesTheData)
{
    int made = 0, freed = 0;
    {
        CountingList list;
        for (unsigned long i = 1; i <= 5; ++i)
            list.InsertLast(reinterpret_cast<void*>(i * 8)); // not pointers to anything
        list.DeleteFirst();
        made = list.made;
        list.DeleteAll();
        freed = list.freed;
    }
    EXPECT_EQ(made, 5);
    EXPECT_EQ(freed, 5);
}

TEST(CStackAndCQueue, Adaptors)
{
    CStack stack;
    EXPECT_EQ(stack.isEmpty(), 1);
    stack.push(Item('a'));
    stack.push(Item('b'));
    EXPECT_EQ(stack.top(), Item('b'));
    EXPECT_EQ(stack.size(), 2u);
    stack.pop();
    EXPECT_EQ(stack.top(), Item('a'));
    EXPECT_EQ(stack.deleteAll(), 1);
    EXPECT_EQ(stack.top(), nullptr);

    CQueue queue;
    EXPECT_EQ(queue.dequeue(), nullptr);
    queue.enqueue(Item('a'));
    queue.enqueue(Item('b'));
    EXPECT_EQ(queue.dequeue(), Item('a'));
    EXPECT_EQ(queue.GetCurrent(), Item('b'));
    EXPECT_EQ(queue.dequeue(), Item('b'));
    EXPECT_EQ(queue.isEmpty(), 1);

    DLinkedList* asList = new CStack;
    asList->InsertFirst(Item('a'));
    delete asList;
}

} // namespace
