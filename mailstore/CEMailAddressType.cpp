#include "mailstore/CEMailAddressType.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBsql.h"
#include "mailstore/ConnectionScope_private.h"
#include "mailstore/InsertBuilder_private.h"

const char* const CEMailAddressType::s_pszDBTableName = "EMailAddressType";
const char* const CEMailAddressType::s_pszDBColNameHdrID = "hdrID";
const char* const CEMailAddressType::s_pszDBColNameAddressID = "addressID";
const char* const CEMailAddressType::s_pszDBColNameType = "type";

int CEMailAddressType::DBCreate(CDBConnection* connection)
{
    if (m_type == 0 || m_hdrID == 0 || m_addressID == 0)
        return 0;
    qv::db::ConnectionScope scope(connection);
    if (!scope.Get())
        return 0;
    CDBsqlColumn columns[] = {
        {eColumnLong, s_pszDBColNameType, static_cast<long>(m_type)},
        {eColumnLong, s_pszDBColNameHdrID, m_hdrID},
        {eColumnLong, s_pszDBColNameAddressID, m_addressID},
    };
    CharString sql;
    CDBsql builder;
    qv::db::BuildInsert(builder, sql, s_pszDBTableName, columns);
    return scope.Get()->DBExecute(sql, builder);
}

int CEMailAddressType::DBCreate(EMailAddressType type, long hdrID, long addressID, CDBConnection* connection)
{
    m_type = type;
    m_hdrID = hdrID;
    m_addressID = addressID;
    return DBCreate(connection);
}

EMailAddressType CEMailAddressType::DBGetType(CDBConnection* connection)
{
    long type = 0;
    mb_DBGetLongColumnOnID(connection, s_pszDBTableName, s_pszDBColNameType, &type, s_pszDBColNameHdrID, m_hdrID);
    m_type = static_cast<EMailAddressType>(type);
    return m_type;
}

long CEMailAddressType::DBGetAddressID(CDBConnection* connection)
{
    mb_DBGetLongColumnOnID(connection, s_pszDBTableName, s_pszDBColNameAddressID, &m_addressID,
                           s_pszDBColNameHdrID, m_hdrID);
    return m_addressID;
}

int CEMailAddressType::DBUpdateHdrID(long hdrID, CDBConnection* connection)
{
    m_hdrID = hdrID;
    return mb_DBUpdateLongDataOnID(connection, s_pszDBTableName, s_pszDBColNameHdrID, hdrID,
                                   s_pszDBColNameAddressID, m_addressID);
}

int CEMailAddressType::DBUpdateAddressID(long addressID, CDBConnection* connection)
{
    m_addressID = addressID;
    return mb_DBUpdateLongDataOnID(connection, s_pszDBTableName, s_pszDBColNameAddressID, addressID,
                                   s_pszDBColNameHdrID, m_hdrID);
}

int CEMailAddressType::DBUpdateType(EMailAddressType type, CDBConnection* connection)
{
    m_type = type;
    return mb_DBUpdateLongDataOnID(connection, s_pszDBTableName, s_pszDBColNameType, type, s_pszDBColNameHdrID,
                                   m_hdrID);
}
