#pragma once
// The message being printed: the connection of the running print loop and the header record of
// the message. The print loop sets it; the header block of the text page printer and the page
// setup of HTML prints read the sender, recipients, date and subject through it. One print loop
// runs at a time (one mail transaction), so the context is one per module.

class CDBConnection;
class CEMailHeader;

namespace qv::printworker {

struct MessageContext {
    CDBConnection* connection = nullptr; // the loop's connection, open while it runs
    CEMailHeader* header = nullptr;      // null between messages
};

MessageContext CurrentMessage();

// Sets one half of the context for the life of the scope and puts the old value back after.
class CurrentConnectionScope {
public:
    explicit CurrentConnectionScope(CDBConnection* connection);
    ~CurrentConnectionScope();
    CurrentConnectionScope(const CurrentConnectionScope&) = delete;
    CurrentConnectionScope& operator=(const CurrentConnectionScope&) = delete;

private:
    CDBConnection* m_previous;
};

class CurrentHeaderScope {
public:
    explicit CurrentHeaderScope(CEMailHeader* header);
    ~CurrentHeaderScope();
    CurrentHeaderScope(const CurrentHeaderScope&) = delete;
    CurrentHeaderScope& operator=(const CurrentHeaderScope&) = delete;

private:
    CEMailHeader* m_previous;
};

} // namespace qv::printworker
