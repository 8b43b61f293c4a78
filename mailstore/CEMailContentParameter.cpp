#include "mailstore/CEMailContentParameter.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBsql.h"
#include "mailstore/RecordOps_private.h"

const char* const CEMailContentParameter::s_pszDBTableName = "EMailContentParameter";
const char* const CEMailContentParameter::s_pszDBColNameContentID = "contentID";
const char* const CEMailContentParameter::s_pszDBColNameID = "ID";
const char* const CEMailContentParameter::s_pszDBColNameParameterType = "parameterType";
const char* const CEMailContentParameter::s_pszDBColNameAttributeType = "attributeType";
const char* const CEMailContentParameter::s_pszDBColNameValue = "data";

int CEMailContentParameter::DBCreate(CDBConnection* connection)
{
    if (m_ID != 0)
        return 0;
    CDBsqlColumn columns[] = {
        {eColumnLong, s_pszDBColNameContentID, m_contentID},
        {eColumnLong, s_pszDBColNameParameterType, static_cast<long>(m_parameterType)},
        {eColumnLong, s_pszDBColNameAttributeType, static_cast<long>(m_attributeType)},
        {eColumnText, s_pszDBColNameValue, m_value.CStr(0)},
    };
    return qv::db::InsertRecord(connection, s_pszDBTableName, s_pszDBColNameID, columns, &m_ID);
}

int CEMailContentParameter::DBCreate(enumListType listType, enumAttribute attribute, CDBConnection* connection)
{
    if (m_ID != 0)
        return 0;
    m_parameterType = listType;
    m_attributeType = attribute;
    return DBCreate(connection);
}

int CEMailContentParameter::DBUpdate(CDBConnection* connection)
{
    if (m_ID <= 0 || m_contentID <= 0)
        return 0;
    qv::db::RecordUpdate update(s_pszDBTableName);
    update.Long(s_pszDBColNameContentID, m_contentID);
    update.Long(s_pszDBColNameParameterType, m_parameterType);
    update.Long(s_pszDBColNameAttributeType, m_attributeType);
    if (m_value.IsSet(0))
        update.Text(s_pszDBColNameValue, m_value.Get(0));
    return update.Run(connection, s_pszDBColNameID, m_ID);
}

int CEMailContentParameter::DBUpdate(enumListType listType, enumAttribute attribute, CDBConnection* connection)
{
    m_parameterType = listType;
    m_attributeType = attribute;
    return DBUpdate(connection);
}

int CEMailContentParameter::DBDelete(CDBConnection* connection)
{
    if (m_ID <= 0)
        return 0;
    return qv::db::DeleteWithKey(connection, {"DELETE FROM EMailContentParameter WHERE ID = ?"}, m_ID);
}

long CEMailContentParameter::ReadNumber(const char* column, CDBConnection* connection)
{
    long value = 0;
    mb_DBGetLongColumnOnID(connection, s_pszDBTableName, column, &value, s_pszDBColNameID, m_ID);
    return value;
}

int CEMailContentParameter::WriteNumber(const char* column, long value, CDBConnection* connection)
{
    if (m_ID <= 0)
        return 0;
    return mb_DBUpdateLongDataOnID(connection, s_pszDBTableName, column, value, s_pszDBColNameID, m_ID);
}

long CEMailContentParameter::DBGetContentID(CDBConnection* connection)
{
    m_contentID = ReadNumber(s_pszDBColNameContentID, connection);
    return m_contentID;
}

enumListType CEMailContentParameter::DBGetParameterType(CDBConnection* connection)
{
    m_parameterType = static_cast<enumListType>(ReadNumber(s_pszDBColNameParameterType, connection));
    return m_parameterType;
}

enumAttribute CEMailContentParameter::DBGetAttributeType(CDBConnection* connection)
{
    m_attributeType = static_cast<enumAttribute>(ReadNumber(s_pszDBColNameAttributeType, connection));
    return m_attributeType;
}

const CharString* CEMailContentParameter::DBGetValue(CDBConnection* connection)
{
    CharString value;
    mb_DBGetTextColumnOnID(connection, s_pszDBTableName, s_pszDBColNameValue, &value, s_pszDBColNameID, m_ID);
    m_value.Set(0, &value);
    return GetValue();
}

const char* CEMailContentParameter::DBGetValueCStr(CDBConnection* connection)
{
    DBGetValue(connection);
    return GetValueCStr();
}

int CEMailContentParameter::DBUpdateValue(const CharString* value, CDBConnection* connection)
{
    SetValue(value);
    if (m_ID <= 0)
        return 0;
    return mb_DBUpdateTextDataOnID(connection, s_pszDBTableName, s_pszDBColNameValue, value, s_pszDBColNameID, m_ID);
}

int CEMailContentParameter::DBUpdateValue(const char* value, CDBConnection* connection)
{
    CharString text(value ? value : "");
    return DBUpdateValue(&text, connection);
}

int CEMailContentParameter::DBUpdateContentID(long contentID, CDBConnection* connection)
{
    m_contentID = contentID;
    return WriteNumber(s_pszDBColNameContentID, contentID, connection);
}

int CEMailContentParameter::DBUpdateParameterType(enumListType listType, CDBConnection* connection)
{
    m_parameterType = listType;
    return WriteNumber(s_pszDBColNameParameterType, listType, connection);
}

int CEMailContentParameter::DBUpdateAttribute(enumAttribute attribute, CDBConnection* connection)
{
    m_attributeType = attribute;
    return WriteNumber(s_pszDBColNameAttributeType, attribute, connection);
}

void CEMailContentParameter::MapMIMEType(enumMIMEType type, CharString* out)
{
    static const char* const kNames[] = {
        "Application", "octet-stream", "Postscript", "msword",    "Audio",   "Basic",       "Image",
        "GIF",         "JPEG",         "Message",    "RFC822",    "Partial", "PartialBody", "News",
        "Multipart",   "Mixed",        "Parallel",   "Digest",    "Alternative", "Text",    "Plain",
        "RichText",    "Enriched",     "Html",       "Video",     "MPEG",
    };
    long code = type;
    *out = code >= 0 && code < static_cast<long>(sizeof kNames / sizeof kNames[0]) ? kNames[code] : "";
}
