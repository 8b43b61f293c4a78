#pragma once
// MaildropSnapshot: a logged-on connection's view of the maildrop. It is taken once, at log-on,
// and keeps its own copy of every entry with a deletion mark, so it stays valid whatever the
// shared cache does meanwhile. Message n of the connection is entry n (from 1).
//
// Marks are the connection's alone until CommitMarks (QUIT) hands the marked messages to the
// source; a snapshot dropped without it changes nothing.

#include "localpop/MaildropSource.h"
#include "localpop/MessageWireForm.h"

#include <string>
#include <vector>

namespace qv::popdepot {

class MaildropSnapshot {
public:
    explicit MaildropSnapshot(MaildropSource& source) : m_source(source) {}

    // Copies the source's entries (once per log-on); no marks.
    void Take();
    // Hands every marked message to the source's deleted list; the snapshot is then no longer
    // taken.
    void CommitMarks();
    bool IsTaken() const { return m_taken; }
    MaildropSource& Source() const { return m_source; }

    // The number of entries, marked or not.
    int EntryCount() const { return static_cast<int>(m_entries.size()); }
    // The number of unmarked entries and the sum of their sizes.
    int Count() const;
    long long SizeSum() const;

    // Of entry n; outside 1 to EntryCount: 0, "", false.
    long long Size(int n) const;
    std::string UniqueId(int n) const;
    bool IsMarked(int n) const;

    // Opens the message file of an unmarked entry for RETR and TOP, which read it in pieces.
    // False when the entry is marked or the file cannot be opened or is empty.
    [[nodiscard]] bool OpenMessage(int n, MessageWireStream* stream) const;

    // 2 when n is outside the entries; 1 when already marked; else marks it and answers 0.
    int Mark(int n);
    // Clears every mark; answers the number of entries.
    int UnmarkAll();

private:
    const MaildropEntry* Entry(int n) const;

    MaildropSource& m_source;
    std::vector<MaildropEntry> m_entries;
    std::vector<bool> m_marks;
    bool m_taken = false;
};

} // namespace qv::popdepot
