#include "mailstore/CMsg.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBsql.h"
#include "mailstore/ConnectionScope_private.h"
#include "mailstore/HeaderRows_private.h"
#include "mailstore/RecordOps_private.h"
#include "mailstore/Transaction_private.h"

const char* const CMsg::s_pszDBTableName = "Message";
const char* const CMsg::s_pszDBColNameID = "ID";
const char* const CMsg::s_pszDBColNameUserID = "userID";
const char* const CMsg::s_pszDBColNameType = "type";
const char* const CMsg::s_pszDBColNameData = "data";
const char* const CMsg::s_pszDBColNameDatetime = "MessageDateTime";
const char* const CMsg::s_pszDBColNameState = "state";

CMsg::CMsg(long ID, long userID) : m_ID(ID), m_userID(userID) {}

CMsg::~CMsg() = default;

int CMsg::DBCreate(CDBConnection* connection)
{
    if (m_ID != 0)
        return 0;
    CDBsqlColumn columns[] = {
        {eColumnLong, s_pszDBColNameUserID, m_userID}, {eColumnLong, s_pszDBColNameType, static_cast<long>(m_type)},
        {eColumnText, s_pszDBColNameData, m_texts.CStr(kData)}, {eColumnLong, s_pszDBColNameDatetime, m_datetime},
        {eColumnLong, s_pszDBColNameState, static_cast<long>(m_state)},
    };
    return qv::db::InsertRecord(connection, s_pszDBTableName, s_pszDBColNameID, columns, &m_ID);
}

int CMsg::DBCreate(long userID, CDBConnection* connection)
{
    if (m_ID != 0)
        return 0;
    m_userID = userID;
    return DBCreate(connection);
}

int CMsg::DBCreate(long userID, eMessageType type, const CharString* data, long datetime, eMessageState state,
                   CDBConnection* connection)
{
    if (m_ID != 0)
        return 0;
    m_userID = userID;
    m_type = type;
    SetData(data);
    m_datetime = datetime;
    m_state = state;
    return DBCreate(connection);
}

int CMsg::DBCreate(long userID, eMessageType type, const char* data, long datetime, eMessageState state,
                   CDBConnection* connection)
{
    if (m_ID != 0)
        return 0;
    CharString path(data ? data : "");
    return DBCreate(userID, type, data ? &path : nullptr, datetime, state, connection);
}

int CMsg::DBUpdateState(eMessageState state, CDBConnection* connection)
{
    m_state = state;
    if (m_ID <= 0)
        return 0;
    return mb_DBUpdateLongDataOnID(connection, s_pszDBTableName, s_pszDBColNameState, state, s_pszDBColNameID, m_ID);
}

int CMsg::DBUpdate(CDBConnection* connection)
{
    if (m_ID <= 0 || m_userID <= 0)
        return 0;
    qv::db::RecordUpdate update(s_pszDBTableName);
    update.Long(s_pszDBColNameUserID, m_userID);
    update.Long(s_pszDBColNameType, m_type);
    if (m_texts.IsSet(kData))
        update.Text(s_pszDBColNameData, m_texts.Get(kData));
    update.Long(s_pszDBColNameDatetime, m_datetime);
    update.Long(s_pszDBColNameState, m_state);
    return update.Run(connection, s_pszDBColNameID, m_ID);
}

int CMsg::DBDelete(CDBConnection* connection)
{
    if (m_ID <= 0)
        return 1;
    qv::db::ConnectionScope scope(connection);
    CDBConnection* db = scope.Get();
    if (!db)
        return 0;
    const DBValue id[] = {DBValue(m_ID)};
    return qv::db::InTransaction(db, [&] {
        CharString sql;
        CDBsql builder;
        builder.DBDeleteQuery(sql, s_pszDBTableName, s_pszDBColNameID, m_ID);
        return qv::db::DeleteHeaderRows(db, "msgID = ?", id) && db->DBExecute(sql, builder);
    });
}

long CMsg::DBGetMsgCount(CDBConnection* connection)
{
    return qv::db::CountRecords(connection, s_pszDBTableName);
}

long CMsg::DBGetMsgCount(long userID, CDBConnection* connection)
{
    return qv::db::CountRecords(connection, s_pszDBTableName, s_pszDBColNameUserID, userID);
}

long CMsg::DBGetMsgCount(long userID, eMessageState state, CDBConnection* connection)
{
    return qv::db::CountRecords(connection, s_pszDBTableName, s_pszDBColNameUserID, userID, s_pszDBColNameState,
                                state);
}

const long* CMsg::DBGetIDArray(long userID, long* count, CDBConnection* connection)
{
    return mb_DBGetIDArray(connection, count, s_pszDBTableName, s_pszDBColNameID, s_pszDBColNameUserID, userID);
}

const long* CMsg::DBGetIDArray(eMessageState state, long userID, long* count, CDBConnection* connection)
{
    return mb_DBGetIDArray(connection, count, s_pszDBTableName, s_pszDBColNameID, s_pszDBColNameUserID, userID,
                           s_pszDBColNameState, state);
}

long CMsg::ReadLong(const char* column, CDBConnection* connection)
{
    long value = 0;
    mb_DBGetLongColumnOnID(connection, s_pszDBTableName, column, &value, s_pszDBColNameID, m_ID);
    return value;
}

long CMsg::DBGetUserID(CDBConnection* connection)
{
    m_userID = ReadLong(s_pszDBColNameUserID, connection);
    return m_userID;
}

eMessageType CMsg::DBGetType(CDBConnection* connection)
{
    m_type = static_cast<eMessageType>(ReadLong(s_pszDBColNameType, connection));
    return m_type;
}

const CharString* CMsg::DBGetData(CDBConnection* connection)
{
    CharString path;
    mb_DBGetTextColumnOnID(connection, s_pszDBTableName, s_pszDBColNameData, &path, s_pszDBColNameID, m_ID);
    m_texts.Set(kData, &path);
    return GetData();
}

const char* CMsg::DBGetDataCStr(CDBConnection* connection)
{
    DBGetData(connection);
    return GetDataCStr();
}

long CMsg::DBGetDatetime(CDBConnection* connection)
{
    m_datetime = ReadLong(s_pszDBColNameDatetime, connection);
    return m_datetime;
}

eMessageState CMsg::DBGetState(CDBConnection* connection)
{
    m_state = static_cast<eMessageState>(ReadLong(s_pszDBColNameState, connection));
    return m_state;
}
