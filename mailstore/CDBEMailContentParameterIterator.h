#pragma once
// CDBEMailContentParameterIterator: the IDs of a part's parameter rows, in the order they were
// stored. Needs a connection that stays open while the cursor lives.

#include <memory>

class CDBConnection;

namespace qv::db {
class IDCursor;
}

class CDBEMailContentParameterIterator {
public:
    CDBEMailContentParameterIterator(CDBConnection* connection, long contentID);
    ~CDBEMailContentParameterIterator();
    CDBEMailContentParameterIterator(const CDBEMailContentParameterIterator&) = delete;
    CDBEMailContentParameterIterator& operator=(const CDBEMailContentParameterIterator&) = delete;

    // 1 and the next ID; 0 at the end (or on failure) with id unchanged.
    int Next(long& id);

private:
    std::unique_ptr<qv::db::IDCursor> m_cursor;
};
