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

#include <chrono>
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

    // Message msgID's rows are committed with its part files bodyFiles.
    void Add(long msgID, const std::vector<std::string>& bodyFiles);
    // Whether Pass is due: 256 messages gathered, or the first has waited two seconds.
    bool Due() const;
    // The messages gathered go on their way: their files are synced on a thread of their own
    // while the caller goes on. Those handed on before are set to state 2 (once their sync has
    // ended); the number set.
    unsigned Pass();
    // Syncs every file gathered or on its way and sets the messages to state 2; the number set.
    // A failure is logged, and its messages stay in state 1 to be parsed again.
    unsigned Finish();

private:
    struct Group {
        std::vector<long> messages;
        std::vector<std::string> files;
    };
    // Waits for the sync of the group on its way and sets its messages to state 2.
    unsigned Settle();

    CDBConnection* m_connection;
    Group m_gathering;
    Group m_syncing;
    std::future<bool> m_synced; // of m_syncing
    std::chrono::steady_clock::time_point m_first{};
};
