#include "mailstore/CEMailMessage.h"

#include "mailstore/CDBKeptQuery.h"
#include "mailstore/CDBsql.h"
#include "mailstore/ConnectionScope_private.h"
#include "mailstore/TextFields_private.h"

namespace {
constexpr const char* kRowColumns = "userID,type,data,MessageDateTime,state";
} // namespace

CEMailMessage::CEMailMessage(long ID, long userID) : CMsg(ID, userID) {}

CEMailMessage::~CEMailMessage()
{
    m_header.reset();
    m_content.reset();
    m_stream.reset();
}

int CEMailMessage::DBGet(CDBConnection* connection)
{
    if (m_ID <= 0)
        return 0;
    m_texts.Clear(kData);
    qv::db::ConnectionScope scope(connection);
    if (!scope.Get())
        return 0;
    CharString sql;
    CDBsql builder;
    builder.DBSelectQuery(sql, s_pszDBTableName, kRowColumns, s_pszDBColNameID, m_ID);
    // Read once per message by the parse step: kept compiled.
    CDBKeptQuery query(scope.Get(), qv::db::CStr(sql), builder.GetValues());
    CDBStatement& row = query.Rows();
    long type = 0;
    long state = 0;
    CharString path;
    if (!query.Ran() || !row.Fetch() || !row.GetLong(1, &m_userID) || !row.GetLong(2, &type) ||
        !row.GetText(3, &path) || !row.GetLong(4, &m_datetime) || !row.GetLong(5, &state))
        return 0;
    m_type = static_cast<eMessageType>(type);
    m_state = static_cast<eMessageState>(state);
    m_texts.Set(kData, &path);
    return 1;
}

CEMailHeader* CEMailMessage::GetHeaderPtr()
{
    if (!m_header)
        m_header = std::make_unique<CEMailHeader>(m_ID, 0, 0);
    return m_header.get();
}

CEMailContent* CEMailMessage::GetContentPtr()
{
    if (!m_content)
        m_content = std::make_unique<CEMailContent>(m_ID, 0);
    return m_content.get();
}

void CEMailMessage::ClearContentPtr()
{
    m_content.reset();
}

std::ifstream* CEMailMessage::GetDataStream()
{
    if (m_stream)
        return m_stream.get();
    if (!m_texts.IsSet(kData) || m_texts.Get(kData)->IsEmpty())
        return nullptr;
    auto stream = std::make_unique<std::ifstream>(m_texts.CStr(kData), std::ios::in | std::ios::binary);
    if (!stream->is_open())
        return nullptr;
    m_stream = std::move(stream);
    return m_stream.get();
}
