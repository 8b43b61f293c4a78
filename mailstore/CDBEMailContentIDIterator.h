#pragma once
// CDBEMailContentIDIterator: the IDs of a header's parts (EMailContent rows), in the order they
// were stored. Needs a connection that stays open while the cursor lives.

#include <memory>

class CDBConnection;

namespace qv::db {
class IDCursor;
}

class CDBEMailContentIDIterator {
public:
    CDBEMailContentIDIterator(CDBConnection* connection, long hdrID);
    ~CDBEMailContentIDIterator();
    CDBEMailContentIDIterator(const CDBEMailContentIDIterator&) = delete;
    CDBEMailContentIDIterator& operator=(const CDBEMailContentIDIterator&) = delete;

    // 1 and the next ID; 0 at the end (or on failure) with id unchanged.
    int Next(long& id);

private:
    std::unique_ptr<qv::db::IDCursor> m_cursor;
};
