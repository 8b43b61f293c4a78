#include "mailstore/CEMailContent.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBStatement.h"
#include "mailstore/CDBsql.h"
#include "mailstore/ConnectionScope_private.h"
#include "mailstore/RecordOps_private.h"

const char* const CEMailContent::s_pszDBTableName = "EMailContent";
const char* const CEMailContent::s_pszDBColNameID = "ID";
const char* const CEMailContent::s_pszDBColNameHdrID = "hdrID";
const char* const CEMailContent::s_pszDBColNameType = "type";
const char* const CEMailContent::s_pszDBColNameSubtype = "subtype";
const char* const CEMailContent::s_pszDBColNameEncoding = "encoding";
const char* const CEMailContent::s_pszDBColNameContentid = "contentid";
const char* const CEMailContent::s_pszDBColNameContentLocation = "contentlocation";
const char* const CEMailContent::s_pszDBColNameContentBase = "contentbase";
const char* const CEMailContent::s_pszDBColNameParentHTMLFile = "parentHTMLfile";
const char* const CEMailContent::s_pszDBColNameDescription = "description";
const char* const CEMailContent::s_pszDBColNameDigest = "digest";
const char* const CEMailContent::s_pszDBColNameData = "data";

const char* const CEMailContent::s_textColumns[kTextCount] = {
    s_pszDBColNameType,        s_pszDBColNameSubtype,           s_pszDBColNameEncoding,    s_pszDBColNameContentid,
    s_pszDBColNameContentLocation, s_pszDBColNameContentBase,   s_pszDBColNameParentHTMLFile,
    s_pszDBColNameDescription, s_pszDBColNameDigest,            s_pszDBColNameData,
};

namespace {
// The texts of a part in field order, as the whole-row reader selects them.
constexpr const char* kTextRow =
    "type,subtype,encoding,contentid,contentlocation,contentbase,parentHTMLfile,description,digest,data";
} // namespace

CEMailContent::~CEMailContent() = default;

int CEMailContent::DBCreate(CDBConnection* connection)
{
    if (m_ID != 0)
        return 0;
    CDBsqlColumn columns[kTextCount + 1];
    columns[0].SetData(eColumnLong, s_pszDBColNameHdrID, m_hdrID);
    for (std::size_t field = 0; field < kTextCount; ++field)
        columns[field + 1].SetData(eColumnText, s_textColumns[field], m_texts.CStr(field));
    return qv::db::InsertRecord(connection, s_pszDBTableName, s_pszDBColNameID, columns, &m_ID);
}

void CEMailContent::SetParameter(enumAttribute attribute, const CharString* value)
{
    m_parameter = std::make_unique<CEMailContentParameter>(m_ID, 0);
    m_parameter->SetParameterType(eListContentType);
    m_parameter->SetAttributeType(attribute);
    m_parameter->SetValue(value);
}

void CEMailContent::SetDisposition(enumAttribute attribute, const CharString* value)
{
    m_disposition = std::make_unique<CEMailContentParameter>(m_ID, 0);
    m_disposition->SetParameterType(eListDisposition);
    m_disposition->SetAttributeType(attribute);
    m_disposition->SetValue(value);
}

int CEMailContent::StoreParameter(std::unique_ptr<CEMailContentParameter>& kept, enumListType list,
                                  long parameterID, enumAttribute attribute, const CharString* value,
                                  CDBConnection* connection)
{
    if (!kept)
        kept = std::make_unique<CEMailContentParameter>();
    kept->SetID(parameterID);
    kept->SetContentID(m_ID);
    kept->SetParameterType(list);
    kept->SetAttributeType(attribute);
    kept->SetValue(value);
    return parameterID == 0 ? kept->DBCreate(connection) : kept->DBUpdate(connection);
}

int CEMailContent::DBCreateParameter(enumAttribute attribute, const CharString* value, CDBConnection* connection)
{
    return StoreParameter(m_parameter, eListContentType, 0, attribute, value, connection);
}

int CEMailContent::DBCreateDisposition(enumAttribute attribute, const CharString* value, CDBConnection* connection)
{
    return StoreParameter(m_disposition, eListDisposition, 0, attribute, value, connection);
}

int CEMailContent::DBUpdateParameter(long parameterID, enumAttribute attribute, const CharString* value,
                                     CDBConnection* connection)
{
    if (parameterID <= 0)
        return 0;
    return StoreParameter(m_parameter, eListContentType, parameterID, attribute, value, connection);
}

int CEMailContent::DBUpdateDisposition(long parameterID, enumAttribute attribute, const CharString* value,
                                       CDBConnection* connection)
{
    if (parameterID <= 0)
        return 0;
    return StoreParameter(m_disposition, eListDisposition, parameterID, attribute, value, connection);
}

int CEMailContent::DBGet(CDBConnection* connection)
{
    m_texts.ClearAll();
    qv::db::ConnectionScope scope(connection);
    if (!scope.Get())
        return 0;
    CharString sql;
    CDBsql builder;
    builder.DBSelectQuery(sql, s_pszDBTableName, kTextRow, s_pszDBColNameID, m_ID, s_pszDBColNameHdrID, m_hdrID);
    CDBStatement row(scope.Get());
    if (!row.Execute(sql, builder) || !row.Fetch())
        return 0;
    for (std::size_t field = 0; field < kTextCount; ++field) {
        CharString text;
        if (!row.GetText(static_cast<unsigned short>(field + 1), &text))
            return 0;
        m_texts.Set(field, &text);
    }
    return 1;
}

int CEMailContent::DBGet(long hdrID, long ID, CDBConnection* connection)
{
    m_hdrID = hdrID;
    m_ID = ID;
    return DBGet(connection);
}

int CEMailContent::DBUpdate(CDBConnection* connection)
{
    if (m_ID <= 0 || m_hdrID <= 0)
        return 0;
    qv::db::RecordUpdate update(s_pszDBTableName);
    update.Long(s_pszDBColNameHdrID, m_hdrID);
    for (std::size_t field = 0; field < kTextCount; ++field)
        if (m_texts.IsSet(field))
            update.Text(s_textColumns[field], m_texts.Get(field));
    return update.Run(connection, s_pszDBColNameID, m_ID);
}

int CEMailContent::DBDelete(CDBConnection* connection)
{
    if (m_ID <= 0)
        return 0;
    return qv::db::DeleteWithKey(
        connection, {"DELETE FROM EMailContentParameter WHERE contentID = ?", "DELETE FROM EMailContent WHERE ID = ?"},
        m_ID);
}

long CEMailContent::DBGetContentCount(CDBConnection* connection)
{
    return qv::db::CountRecords(connection, s_pszDBTableName);
}

long CEMailContent::DBGetContentCount(long hdrID, CDBConnection* connection)
{
    return qv::db::CountRecords(connection, s_pszDBTableName, s_pszDBColNameHdrID, hdrID);
}

long CEMailContent::DBGetHdrID(CDBConnection* connection)
{
    mb_DBGetLongColumnOnID(connection, s_pszDBTableName, s_pszDBColNameHdrID, &m_hdrID, s_pszDBColNameID, m_ID);
    return m_hdrID;
}

int CEMailContent::DBUpdateHdrID(long hdrID, CDBConnection* connection)
{
    m_hdrID = hdrID;
    return mb_DBUpdateLongDataOnID(connection, s_pszDBTableName, s_pszDBColNameHdrID, hdrID, s_pszDBColNameID, m_ID);
}

const CharString* CEMailContent::ReadText(int field, CDBConnection* connection)
{
    CharString text;
    mb_DBGetTextColumnOnID(connection, s_pszDBTableName, s_textColumns[field], &text, s_pszDBColNameID, m_ID);
    m_texts.Set(static_cast<std::size_t>(field), &text);
    return m_texts.Get(static_cast<std::size_t>(field));
}

int CEMailContent::WriteText(int field, const CharString* value, CDBConnection* connection)
{
    m_texts.Set(static_cast<std::size_t>(field), value);
    return mb_DBUpdateTextDataOnID(connection, s_pszDBTableName, s_textColumns[field], value, s_pszDBColNameID,
                                   m_ID);
}

void CEMailContent::SetType(enumMIMEType type)
{
    CharString name;
    CEMailContentParameter::MapMIMEType(type, &name);
    m_texts.Set(kType, &name);
}

void CEMailContent::SetSubtype(enumMIMEType type)
{
    CharString name;
    CEMailContentParameter::MapMIMEType(type, &name);
    m_texts.Set(kSubtype, &name);
}
