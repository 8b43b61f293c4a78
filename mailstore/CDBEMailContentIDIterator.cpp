#include "mailstore/CDBEMailContentIDIterator.h"

#include "mailstore/IDCursor_private.h"

CDBEMailContentIDIterator::CDBEMailContentIDIterator(CDBConnection* connection, long hdrID)
    : m_cursor(std::make_unique<qv::db::IDCursor>(connection, "SELECT ID FROM EMAILCONTENT WHERE HDRID = ? ORDER BY ID",
                                                  std::initializer_list<DBValue>{hdrID}))
{
}

CDBEMailContentIDIterator::~CDBEMailContentIDIterator() = default;

int CDBEMailContentIDIterator::Next(long& id)
{
    return m_cursor->Next(id);
}
