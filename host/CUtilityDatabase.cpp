// The service object's unread count and its shared database connection.
//
// Each holds its own start of the process's ODBC environment for as long as it uses a
// connection, so a connection never outlives the environment it was made in (the Database
// component ends its start when the host shuts it down, before the service object goes).

#include "host/CUtility.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEnvironment.h"
#include "mailstore/CMsg.h"

void CUtility::CountUnread()
{
    long count = 0; // also when the database cannot be read
    if (CDBEnvironment::DBStartupFromSettings()) {
        {
            CDBConnection connection;
            CMsg msg;
            count = msg.DBGetMsgCount(kUserID, eStateProcessed, &connection);
        }
        CDBEnvironment::DBShutdown();
    }
    m_unreadCount = count;
}

long CUtility::GetUnreadCount()
{
    return m_unreadCount;
}

CDBConnection* CUtility::GetDBConnection()
{
    std::lock_guard lock(m_connectionLock);
    if (!m_connection) {
        m_connectionStartedDatabase = CDBEnvironment::DBStartupFromSettings() != 0;
        m_connection = new CDBConnection;
    }
    return m_connection;
}

void CUtility::DeleteConnection()
{
    std::lock_guard lock(m_connectionLock);
    delete m_connection;
    m_connection = nullptr;
    if (m_connectionStartedDatabase)
        CDBEnvironment::DBShutdown();
    m_connectionStartedDatabase = false;
}
