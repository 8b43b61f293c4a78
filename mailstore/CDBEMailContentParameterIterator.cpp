#include "mailstore/CDBEMailContentParameterIterator.h"

#include "mailstore/IDCursor_private.h"

CDBEMailContentParameterIterator::CDBEMailContentParameterIterator(CDBConnection* connection, long contentID)
    : m_cursor(std::make_unique<qv::db::IDCursor>(
          connection, "SELECT ID FROM EMailContentParameter WHERE contentID = ? ORDER BY ID",
          std::initializer_list<DBValue>{contentID}))
{
}

CDBEMailContentParameterIterator::~CDBEMailContentParameterIterator() = default;

int CDBEMailContentParameterIterator::Next(long& id)
{
    return m_cursor->Next(id);
}
