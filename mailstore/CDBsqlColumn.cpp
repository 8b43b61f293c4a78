#include "mailstore/CDBsqlColumn.h"

#include "mailstore/TextFields_private.h"

void CDBsqlColumn::SetName(const char* name)
{
    m_name.reset(new CharString(name ? name : ""));
}

int CDBsqlColumn::SetData(eColumnType type, const char* name, long value)
{
    m_type = type == eColumnInt ? eColumnInt : eColumnLong;
    SetName(name);
    m_long = value;
    m_int = static_cast<int>(value);
    return 1;
}

int CDBsqlColumn::SetData(eColumnType, const char* name, const CharString* text)
{
    return SetData(eColumnText, name, text ? qv::db::CStr(*text) : "");
}

int CDBsqlColumn::SetData(eColumnType, const char* name, const char* text)
{
    m_type = eColumnText;
    SetName(name);
    m_text.reset(new CharString(text ? text : ""));
    return 1;
}

int CDBsqlColumn::SetData(eColumnType, const char* name, const DBTime& time)
{
    m_type = eColumnTime;
    SetName(name);
    m_time = time;
    return 1;
}

const char* CDBsqlColumn::GetName() const
{
    return m_name ? qv::db::CStr(*m_name) : "";
}

DBValue CDBsqlColumn::GetValue() const
{
    switch (m_type) {
    case eColumnText:
        return DBValue(m_text ? qv::db::CStr(*m_text) : "");
    case eColumnInt:
        return DBValue(m_int);
    case eColumnTime:
        return DBValue(m_time);
    case eColumnLong:
        break;
    }
    return DBValue(m_long);
}

unsigned long CDBsqlColumn::GetTextBytes() const
{
    return m_type == eColumnText && m_text ? m_text->ByteLength() : 0;
}
