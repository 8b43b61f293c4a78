#pragma once
// MaildropSnapshot: a logged-on connection's view of the maildrop. It is taken once, at log-on:
// the list of ready messages of that moment, which never changes (it is shared with the cache and
// every other connection that took it), and a deletion mark per message, the connection's own.
// Message n of the connection is message n - 1 of the list.
//
// Marks are the connection's alone until CommitMarks (QUIT) hands the marked messages to the
// source; a snapshot dropped without it changes nothing.

#include "localpop/MaildropSource.h"
#include "localpop/MessageWireForm.h"

#include <memory>
#include <string>
#include <vector>

namespace qv::popdepot {

class MaildropSnapshot {
public:
    explicit MaildropSnapshot(MaildropSource& source) : m_source(source), m_list(std::make_shared<MaildropList>()) {}

    // Takes the source's list (once per log-on); no marks.
    void Take();
    // Hands every marked message to the source's deleted list; the snapshot is then no longer
    // taken.
    void CommitMarks();
    bool IsTaken() const { return m_taken; }
    MaildropSource& Source() const { return m_source; }

    // The number of messages, marked or not.
    int EntryCount() const { return static_cast<int>(m_list->Count()); }
    // The number of unmarked messages and the sum of their sizes.
    int Count() const;
    long long SizeSum() const;

    // Of message n; outside 1 to EntryCount: 0, "", false.
    long long Size(int n) const;
    std::string UniqueId(int n) const;
    bool IsMarked(int n) const;

    // Opens the message file of an unmarked message for RETR and TOP, which read it in pieces.
    // False when the message is marked or its file cannot be opened or is empty.
    [[nodiscard]] bool OpenMessage(int n, MessageWireStream* stream) const;

    // 2 when n is outside the messages; 1 when already marked; else marks it and answers 0.
    int Mark(int n);
    // Clears every mark; answers the number of messages.
    int UnmarkAll();

private:
    bool Holds(int n) const { return n >= 1 && n <= EntryCount(); }

    MaildropSource& m_source;
    std::shared_ptr<const MaildropList> m_list;
    std::vector<bool> m_marks;
    int m_marked = 0;
    long long m_markedSize = 0;
    bool m_taken = false;
};

} // namespace qv::popdepot
