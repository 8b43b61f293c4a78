#pragma once
// CDBEMailMsgIDIterator: the IDs of a user's messages in one state, of one type (type 0: any
// type). The parser, the Rule Engine, the PrintWorker and the local POP3 server walk their
// messages with it, each on a connection of its own that stays open while the cursor lives.

#include <memory>

class CDBConnection;

namespace qv::db {
class IDCursor;
}

class CDBEMailMsgIDIterator {
public:
    CDBEMailMsgIDIterator(CDBConnection* connection, long userID, long type, long state);
    ~CDBEMailMsgIDIterator();
    CDBEMailMsgIDIterator(const CDBEMailMsgIDIterator&) = delete;
    CDBEMailMsgIDIterator& operator=(const CDBEMailMsgIDIterator&) = delete;

    // 1 and the next ID; 0 at the end (or on failure) with id unchanged.
    int Next(long& id);

private:
    std::unique_ptr<qv::db::IDCursor> m_cursor;
};
