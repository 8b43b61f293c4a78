#pragma once
// The messages a parse pass has stored whose part files are not known to be on the disk yet.
//
// The parser's commits do not wait for the disk (a lost parse is done again), so a later synced
// commit or checkpoint makes them durable at a moment of its own: a row that names a part file
// could outlive, in a crash of the machine, the file it names. So a stored message keeps state 1
// at first; its part files (and their folders) are synced with those of the messages gathered
// with it, and only then is it set to state 2, in one transaction with them. The later steps
// take only state-2 messages, and so never meet a part file that a crash took back. A crash
// before that leaves the messages in state 1 with their rows, which the next parse removes
// (RemoveInterruptedParse) before it parses them again.
//
// Syncing many messages' files at once, on a thread of its own while the pass parses the next
// messages, keeps the parse's cost per message flat.
//
// A pass may also store several messages in one transaction of the batch's (a group: each
// message's rows under a savepoint of their own, OutputMessage), since a commit of each
// message's rows alone writes the same pages of the store again for every message. A message
// stored in the group joins the batch only when the group is committed; when that fails, its
// rows are gone and its part files are removed, and it stays in state 1.

#include <chrono>
#include <cstddef>
#include <future>
#include <string>
#include <vector>

class CDBConnection;

class ParsedBatch {
public:
    explicit ParsedBatch(CDBConnection* connection) : m_connection(connection) {}
    // Finishes what is gathered.
    ~ParsedBatch();
    ParsedBatch(const ParsedBatch&) = delete;
    ParsedBatch& operator=(const ParsedBatch&) = delete;

    // How many messages a parse pass stores in one group at most.
    static constexpr std::size_t kGroupMessages = 16;

    // Message msgID's rows are committed with its part files bodyFiles (or stored in the open
    // group, which commits them).
    void Add(long msgID, const std::vector<std::string>& bodyFiles);
    // Begins the group's transaction on the batch's connection (snapshot isolation, as
    // OutputMessage's own); false (logged) when it cannot begin.
    bool OpenGroup();
    // Commits the open group: its messages are added as Add's are; true. When the commit fails
    // (logged) the group is rolled back, its messages' part files are removed, and false.
    bool CloseGroup();
    bool IsGroupOpen() const { return m_groupOpen; }
    // Whether Pass is due: 256 messages gathered, or the first has waited two seconds.
    bool Due() const;
    // The messages gathered go on their way: their files are synced on a thread of their own
    // while the caller goes on. Those handed on before are set to state 2 (once their sync has
    // ended); the number set. Called between groups: a group's transaction would take those
    // states with it.
    unsigned Pass();
    // Closes an open group, syncs every file gathered or on its way and sets the messages to
    // state 2; the number set. A failure is logged, and its messages stay in state 1 to be
    // parsed again.
    unsigned Finish();

private:
    struct Group {
        std::vector<long> messages;
        std::vector<std::string> files;
    };
    // Waits for the sync of the group on its way and sets its messages to state 2.
    unsigned Settle();

    void Gather(Group&& group);

    CDBConnection* m_connection;
    bool m_groupOpen = false;
    Group m_grouped; // stored in the open group
    Group m_gathering;
    Group m_syncing;
    std::future<bool> m_synced; // of m_syncing
    std::chrono::steady_clock::time_point m_first{};
};
