#include "mailstore/CDBEMailMsgIDIterator.h"

#include "mailstore/IDCursor_private.h"

CDBEMailMsgIDIterator::CDBEMailMsgIDIterator(CDBConnection* connection, long userID, long type, long state)
{
    // Oldest first, so that every stage handles messages in the order they arrived.
    if (type == 0)
        m_cursor = std::make_unique<qv::db::IDCursor>(
            connection, "SELECT ID FROM MESSAGE WHERE USERID = ? AND STATE = ? ORDER BY ID",
            std::initializer_list<DBValue>{userID, state});
    else
        m_cursor = std::make_unique<qv::db::IDCursor>(
            connection, "SELECT ID FROM MESSAGE WHERE USERID = ? AND TYPE = ? AND STATE = ? ORDER BY ID",
            std::initializer_list<DBValue>{userID, type, state});
}

CDBEMailMsgIDIterator::~CDBEMailMsgIDIterator() = default;

int CDBEMailMsgIDIterator::Next(long& id)
{
    return m_cursor->Next(id);
}
