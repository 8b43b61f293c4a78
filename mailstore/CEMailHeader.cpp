// CEMailHeader: the header row, its numbers and texts. Addresses: CEMailHeaderAddresses.cpp.
#include "mailstore/CEMailHeader.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBsql.h"
#include "mailstore/ConnectionScope_private.h"
#include "mailstore/HeaderRows_private.h"
#include "mailstore/IDCursor_private.h" // the address walk the header owns
#include "mailstore/RecordOps_private.h"
#include "mailstore/Transaction_private.h"

const char* const CEMailHeader::s_pszDBTableName = "EMailHeader";
const char* const CEMailHeader::s_pszDBColNameMsgID = "msgID";
const char* const CEMailHeader::s_pszDBColNameID = "ID";
const char* const CEMailHeader::s_pszDBColNameDate = "headerDateTime";
const char* const CEMailHeader::s_pszDBColNameSubject = "subject";
const char* const CEMailHeader::s_pszDBColNamePartialFilename = "partialfilename";
const char* const CEMailHeader::s_pszDBColNameNumber = "partialnumber";
const char* const CEMailHeader::s_pszDBColNameTotal = "partialtotal";
const char* const CEMailHeader::s_pszDBColNamePartialID = "partialID";
const char* const CEMailHeader::s_pszDBColNameSubType = "subtype";
const char* const CEMailHeader::s_pszDBColNameContentBase = "contentbase";
const char* const CEMailHeader::s_pszDBColNameContentProvider = "ContentProvider";
const char* const CEMailHeader::s_pszDBColNameContentUnsubscribe = "ContentUnsubscribe";
const char* const CEMailHeader::s_pszDBColNameContentVector = "ContentVector";
const char* const CEMailHeader::s_pszDBColNameMessageid = "messageid";
const char* const CEMailHeader::s_pszDBColNameInReplyTo = "inreplyto";
const char* const CEMailHeader::s_pszDBColNameComment = "comment";
const char* const CEMailHeader::s_pszDBColNameEncrypted = "encrypted";

const char* const CEMailHeader::s_textColumns[kTextCount] = {
    s_pszDBColNameSubject,        s_pszDBColNamePartialFilename,    s_pszDBColNamePartialID,
    s_pszDBColNameSubType,        s_pszDBColNameContentBase,        s_pszDBColNameContentProvider,
    s_pszDBColNameContentUnsubscribe, s_pszDBColNameContentVector,  s_pszDBColNameMessageid,
    s_pszDBColNameInReplyTo,      s_pszDBColNameComment,            s_pszDBColNameEncrypted,
};

CEMailHeader::CEMailHeader(long msgID, long ID, long date) : m_msgID(msgID), m_ID(ID), m_date(date) {}

CEMailHeader::~CEMailHeader() = default;

int CEMailHeader::DBCreate(CDBConnection* connection)
{
    // A header is stored on the caller's connection only: its addresses follow on the same one.
    if (!connection || m_msgID <= 0 || m_ID != 0)
        return 0;
    auto text = [this](int field) { return m_texts.CStr(static_cast<std::size_t>(field)); };
    CDBsqlColumn columns[] = {
        {eColumnLong, s_pszDBColNameMsgID, m_msgID},
        {eColumnLong, s_pszDBColNameDate, m_date},
        {eColumnText, s_pszDBColNameSubject, text(kSubject)},
        {eColumnText, s_pszDBColNamePartialFilename, text(kPartialFilename)},
        {eColumnLong, s_pszDBColNameNumber, m_partialNumber},
        {eColumnLong, s_pszDBColNameTotal, m_partialTotal},
        {eColumnText, s_pszDBColNamePartialID, text(kPartialID)},
        {eColumnText, s_pszDBColNameSubType, text(kSubType)},
        {eColumnText, s_pszDBColNameContentBase, text(kContentBase)},
        {eColumnText, s_pszDBColNameContentVector, text(kContentVector)},
        {eColumnText, s_pszDBColNameContentProvider, text(kContentProvider)},
        {eColumnText, s_pszDBColNameContentUnsubscribe, text(kContentUnsubscribe)},
        {eColumnText, s_pszDBColNameMessageid, text(kMessageid)},
        {eColumnText, s_pszDBColNameInReplyTo, text(kInReplyTo)},
        {eColumnText, s_pszDBColNameComment, text(kComment)},
        {eColumnText, s_pszDBColNameEncrypted, text(kEncrypted)},
    };
    return qv::db::InsertRecord(connection, s_pszDBTableName, s_pszDBColNameID, columns, &m_ID);
}

int CEMailHeader::DBUpdate(CDBConnection* connection)
{
    if (m_msgID <= 0 || m_ID <= 0)
        return 0;
    qv::db::RecordUpdate update(s_pszDBTableName);
    update.Long(s_pszDBColNameMsgID, m_msgID);
    update.Long(s_pszDBColNameDate, m_date);
    update.Long(s_pszDBColNameNumber, m_partialNumber);
    update.Long(s_pszDBColNameTotal, m_partialTotal);
    for (std::size_t field = 0; field < kTextCount; ++field)
        if (m_texts.IsSet(field))
            update.Text(s_textColumns[field], m_texts.Get(field));
    return update.Run(connection, s_pszDBColNameID, m_ID);
}

int CEMailHeader::DBDelete(CDBConnection* connection)
{
    if (m_msgID <= 0 || m_ID <= 0)
        return 0;
    qv::db::ConnectionScope scope(connection);
    CDBConnection* db = scope.Get();
    if (!db)
        return 0;
    const DBValue keys[] = {DBValue(m_msgID), DBValue(m_ID)};
    return qv::db::InTransaction(db, [&] { return qv::db::DeleteHeaderRows(db, "msgID = ? AND ID = ?", keys); });
}

long CEMailHeader::DBGetHeaderCount(CDBConnection* connection)
{
    return qv::db::CountRecords(connection, s_pszDBTableName);
}

long CEMailHeader::DBGetHeaderCount(long msgID, CDBConnection* connection)
{
    return qv::db::CountRecords(connection, s_pszDBTableName, s_pszDBColNameMsgID, msgID);
}

void CEMailHeader::SetContent(const CharString* data)
{
    m_content.reset();
    if (data) {
        m_content = std::make_unique<CEMailContent>();
        m_content->SetData(data);
    }
}

const CharString* CEMailHeader::ReadText(int field, CDBConnection* connection)
{
    CharString text;
    mb_DBGetTextColumnOnID(connection, s_pszDBTableName, s_textColumns[field], &text, s_pszDBColNameMsgID, m_msgID,
                           s_pszDBColNameID, m_ID);
    m_texts.Set(static_cast<std::size_t>(field), &text);
    return m_texts.Get(static_cast<std::size_t>(field));
}

const char* CEMailHeader::ReadTextCStr(int field, CDBConnection* connection)
{
    ReadText(field, connection);
    return m_texts.CStr(static_cast<std::size_t>(field));
}

int CEMailHeader::WriteText(int field, const CharString* value, CDBConnection* connection)
{
    m_texts.Set(static_cast<std::size_t>(field), value);
    if (m_msgID <= 0 || m_ID <= 0)
        return 0;
    return mb_DBUpdateTextDataOnID(connection, s_pszDBTableName, s_textColumns[field], value, s_pszDBColNameID,
                                   m_ID);
}

int CEMailHeader::WriteText(int field, const char* value, CDBConnection* connection)
{
    CharString text(value ? value : "");
    return WriteText(field, value ? &text : nullptr, connection);
}

long CEMailHeader::ReadNumber(const char* column, CDBConnection* connection)
{
    long value = 0;
    mb_DBGetLongColumnOnID(connection, s_pszDBTableName, column, &value, s_pszDBColNameMsgID, m_msgID,
                           s_pszDBColNameID, m_ID);
    return value;
}

int CEMailHeader::WriteNumber(long& member, const char* column, long value, CDBConnection* connection)
{
    member = value;
    if (m_msgID <= 0 || m_ID <= 0)
        return 0;
    return mb_DBUpdateLongDataOnID(connection, s_pszDBTableName, column, value, s_pszDBColNameID, m_ID);
}
