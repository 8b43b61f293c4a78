#pragma once
// PopConnectionTest: the console's connection test of a POP3 account: connect, read the
// greeting and make the connection secure as a pull does (stage 0; a failure of that gives its
// reason in the record), USER (1), PASS (2), STAT (3), QUIT (4). The result is 1 only when QUIT
// was accepted too. The test reads and writes no unique IDs, shows no status texts and does not
// look at the cancel flag; Cancel from another thread ends it at the step it is in.

#include "interfaces/IPullEngine.h"
#include "popfetch/PopSession.h"

#include <atomic>

class CNamedLogFile;

class PopConnectionTest {
public:
    PopConnectionTest(const PopSessionOptions& options, CNamedLogFile& log);

    // Fills info->stage (the furthest stage reached) and info->result.
    void Run(ConnectionTest* info);
    // From any thread.
    void Cancel() { m_session.Cancel(); }
    DWORD Error() const { return m_session.Error(); }

private:
    std::atomic<bool> m_neverCancelled{false};
    PopSession m_session;
};
