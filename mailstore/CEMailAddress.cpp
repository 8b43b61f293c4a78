#include "mailstore/CEMailAddress.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBStatement.h"
#include "mailstore/CDBsql.h"
#include "mailstore/ConnectionScope_private.h"
#include "mailstore/RecordOps_private.h"

const char* const CEMailAddress::s_pszDBTableName = "EMailAddress";
const char* const CEMailAddress::s_pszDBColNameUserID = "userID";
const char* const CEMailAddress::s_pszDBColNameHdrID = "hdrID";
const char* const CEMailAddress::s_pszDBColNameID = "ID";
const char* const CEMailAddress::s_pszDBColNamePerson = "person";
const char* const CEMailAddress::s_pszDBColNameDomain = "domain";
const char* const CEMailAddress::s_pszDBColNameOrganization = "organization";
const char* const CEMailAddress::s_pszDBColNameAddress = "address";
const char* const CEMailAddress::s_pszDBColNameName = "name";

const char* const CEMailAddress::s_textColumns[kTextCount] = {
    s_pszDBColNamePerson, s_pszDBColNameDomain, s_pszDBColNameOrganization, s_pszDBColNameAddress,
    s_pszDBColNameName,
};

namespace {
// The whole row in table order; the texts are columns 4 to 8.
constexpr const char* kRowColumns = "userID,hdrID,ID,person,domain,organization,address,name";
constexpr unsigned short kFirstTextColumn = 4;
} // namespace

int CEMailAddress::DBCreate(CDBConnection* connection)
{
    if (m_ID != 0 || !HasAddressOrName())
        return 0;
    CDBsqlColumn columns[] = {
        {eColumnLong, s_pszDBColNameUserID, m_userID},
        {eColumnLong, s_pszDBColNameHdrID, m_hdrID},
        {eColumnText, s_pszDBColNamePerson, m_texts.CStr(kPerson)},
        {eColumnText, s_pszDBColNameDomain, m_texts.CStr(kDomain)},
        {eColumnText, s_pszDBColNameOrganization, m_texts.CStr(kOrganization)},
        {eColumnText, s_pszDBColNameAddress, m_texts.CStr(kAddress)},
        {eColumnText, s_pszDBColNameName, m_texts.CStr(kName)},
    };
    return qv::db::InsertRecord(connection, s_pszDBTableName, s_pszDBColNameID, columns, &m_ID);
}

int CEMailAddress::DBCreate(long userID, long hdrID, CDBConnection* connection)
{
    if (m_ID != 0)
        return 0;
    m_userID = userID;
    m_hdrID = hdrID;
    return DBCreate(connection);
}

int CEMailAddress::DBCreate(long userID, long hdrID, const CharString* person, const CharString* domain,
                            const CharString* organization, const CharString* address, const CharString* name,
                            CDBConnection* connection)
{
    if (m_ID != 0)
        return 0;
    SetAllFields(userID, hdrID, person, domain, organization, address, name);
    return DBCreate(connection);
}

int CEMailAddress::DBCreate(long userID, long hdrID, const CharString* address, const CharString* name,
                            CDBConnection* connection)
{
    if (m_ID != 0)
        return 0;
    SetAllFields(userID, hdrID, address, name);
    return DBCreate(connection);
}

void CEMailAddress::SetAllFields(long userID, long hdrID, const CharString* person, const CharString* domain,
                                 const CharString* organization, const CharString* address, const CharString* name)
{
    m_userID = userID;
    m_hdrID = hdrID;
    m_texts.Set(kPerson, person);
    m_texts.Set(kDomain, domain);
    m_texts.Set(kOrganization, organization);
    m_texts.Set(kAddress, address);
    m_texts.Set(kName, name);
}

void CEMailAddress::SetAllFields(long userID, long hdrID, const CharString* address, const CharString* name)
{
    SetAllFields(userID, hdrID, nullptr, nullptr, nullptr, address, name);
}

int CEMailAddress::DBGet(CDBConnection* connection)
{
    if (m_ID <= 0)
        return 0;
    m_texts.ClearAll();
    qv::db::ConnectionScope scope(connection);
    if (!scope.Get())
        return 0;
    CharString sql;
    CDBsql builder;
    builder.DBSelectQuery(sql, s_pszDBTableName, kRowColumns, s_pszDBColNameID, m_ID);
    CDBStatement row(scope.Get());
    if (!row.Execute(sql, builder) || !row.Fetch() || !row.GetLong(1, &m_userID) || !row.GetLong(2, &m_hdrID))
        return 0;
    for (int field = 0; field < kTextCount; ++field) {
        CharString text;
        if (!row.GetText(static_cast<unsigned short>(kFirstTextColumn + field), &text))
            return 0;
        m_texts.Set(field, &text);
    }
    return 1;
}

int CEMailAddress::DBGet(long ID, CDBConnection* connection, long userID, long hdrID)
{
    m_ID = ID;
    m_userID = userID;
    m_hdrID = hdrID;
    return DBGet(connection);
}

int CEMailAddress::DBUpdate(CDBConnection* connection)
{
    if (m_ID <= 0)
        return 0;
    qv::db::RecordUpdate update(s_pszDBTableName);
    update.Long(s_pszDBColNameUserID, m_userID);
    update.Long(s_pszDBColNameHdrID, m_hdrID);
    for (std::size_t field = 0; field < kTextCount; ++field)
        if (m_texts.IsSet(field))
            update.Text(s_textColumns[field], m_texts.Get(field));
    return update.Run(connection, s_pszDBColNameID, m_ID);
}

int CEMailAddress::DBUpdate(const CharString* address, const CharString* name, CDBConnection* connection)
{
    m_texts.Set(kAddress, address);
    m_texts.Set(kName, name);
    return DBUpdate(connection);
}

int CEMailAddress::DBDelete(CDBConnection* connection)
{
    if (m_ID <= 0)
        return 0;
    return qv::db::DeleteWithKey(connection,
                                 {"DELETE FROM EMailAddressType WHERE addressID = ?",
                                  "DELETE FROM EMailAddress WHERE ID = ?"},
                                 m_ID);
}

long CEMailAddress::DBGetAddressCount(CDBConnection* connection)
{
    return qv::db::CountRecords(connection, s_pszDBTableName);
}

long CEMailAddress::DBGetAddressCount(long userID, CDBConnection* connection)
{
    return qv::db::CountRecords(connection, s_pszDBTableName, s_pszDBColNameUserID, userID);
}

long CEMailAddress::DBGetUserID(CDBConnection* connection)
{
    mb_DBGetLongColumnOnID(connection, s_pszDBTableName, s_pszDBColNameUserID, &m_userID, s_pszDBColNameID, m_ID);
    return m_userID;
}

long CEMailAddress::DBGetHdrID(CDBConnection* connection)
{
    mb_DBGetLongColumnOnID(connection, s_pszDBTableName, s_pszDBColNameHdrID, &m_hdrID, s_pszDBColNameID, m_ID);
    return m_hdrID;
}

const CharString* CEMailAddress::ReadText(int field, CDBConnection* connection)
{
    CharString text;
    mb_DBGetTextColumnOnID(connection, s_pszDBTableName, s_textColumns[field], &text, s_pszDBColNameID, m_ID);
    m_texts.Set(field, &text);
    return m_texts.Get(field);
}

const char* CEMailAddress::ReadTextCStr(int field, CDBConnection* connection)
{
    ReadText(field, connection);
    return m_texts.CStr(field);
}

int CEMailAddress::WriteText(int field, const CharString* value, CDBConnection* connection)
{
    m_texts.Set(field, value);
    return mb_DBUpdateTextDataOnID(connection, s_pszDBTableName, s_textColumns[field], value, s_pszDBColNameID,
                                   m_ID);
}
