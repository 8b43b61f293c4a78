#include "mailstore/CDBsql.h"

#include "mailstore/ColumnLimits_private.h"
#include "mailstore/TextFields_private.h"

#include <cstring>

namespace {

enum Keyword {
    kSelect = 1,
    kDelete = 2,
    kMax = 3,
    kFrom = 5,
    kWhere = 6,
    kValues = 7,
    kInsert = 8,
    kInto = 9,
    kUpdate = 10,
    kSet = 11,
    kAnd = 12,
    kEquals = 16,
    kComma = 19,
    kOpen = 20,
    kClose = 21,
};

constexpr const char* kFragments[] = {
    "",        "SELECT ", "DELETE ", " MAX ", " MIN ", " FROM ", " WHERE ", " VALUES ", "INSERT ", "INTO ", "UPDATE ",
    " SET ",   " AND ",   " OR ",    " NOT ", " LIKE ", " = ",    " < ",     " > ",      ",",       " (",    ") ",
    "%",
};

constexpr const char* kMarker = "?";

} // namespace

const char* CDBsql::GetKeyword(int code)
{
    if (code < 1 || code >= static_cast<int>(sizeof kFragments / sizeof kFragments[0]))
        return "";
    return kFragments[code];
}

void CDBsql::AddKeyword(CharString& out, int code)
{
    out += GetKeyword(code);
}

void CDBsql::Start(CharString& out)
{
    out = "";
    m_values.clear();
    m_refused = false;
}

bool CDBsql::CheckText(const char* table, const char* column, unsigned long bytes)
{
    if (qv::db::FitsColumn(table, column, bytes))
        return true;
    m_refused = true;
    return false;
}

void CDBsql::AddConditions(CharString& out, const char* column1, long value1, const char* column2, long value2,
                           const char* column3, long value3)
{
    const char* columns[] = {column1, column2, column3};
    const long values[] = {value1, value2, value3};
    for (int i = 0; i < 3 && columns[i]; ++i)
        AddComparison(out, i == 0 ? kWhere : kAnd, columns[i], kEquals, DBValue(values[i]));
}

void CDBsql::AddComparison(CharString& out, int joinCode, const char* column, int compareCode, DBValue value)
{
    AddKeyword(out, joinCode);
    out += column;
    AddKeyword(out, compareCode);
    out += kMarker;
    m_values.push_back(std::move(value));
}

int CDBsql::DBSelectQuery(CharString& out, const char* table, const char* columns, const char* column1,
                          long value1, const char* column2, long value2, const char* column3, long value3)
{
    Start(out);
    AddKeyword(out, kSelect);
    out += columns;
    AddKeyword(out, kFrom);
    out += table;
    AddConditions(out, column1, value1, column2, value2, column3, value3);
    return Result();
}

int CDBsql::DBSelectQuery(CharString& out, const char* table, const char* columns, const char* textColumn,
                          const CharString* text, const char* longColumn, long value)
{
    Start(out);
    AddKeyword(out, kSelect);
    out += columns;
    AddKeyword(out, kFrom);
    out += table;
    AddComparison(out, kWhere, textColumn, kEquals, DBValue(text ? qv::db::CStr(*text) : ""));
    if (longColumn)
        AddComparison(out, kAnd, longColumn, kEquals, DBValue(value));
    return Result();
}

int CDBsql::DBSelectMaxQuery(CharString& out, const char* table, const char* column)
{
    Start(out);
    AddKeyword(out, kSelect);
    AddKeyword(out, kMax);
    AddKeyword(out, kOpen);
    out += column;
    AddKeyword(out, kClose);
    AddKeyword(out, kFrom);
    out += table;
    return Result();
}

int CDBsql::DBDeleteQuery(CharString& out, const char* table, const char* column1, long value1,
                          const char* column2, long value2, const char* column3, long value3)
{
    Start(out);
    AddKeyword(out, kDelete);
    AddKeyword(out, kFrom);
    out += table;
    AddConditions(out, column1, value1, column2, value2, column3, value3);
    return Result();
}

int CDBsql::DBInsertBeginQuery(CharString& out, const char* table)
{
    Start(out);
    m_columns.DeleteAll();
    m_table.reset(new CharString(table ? table : ""));
    AddKeyword(out, kInsert);
    AddKeyword(out, kInto);
    out += table;
    return 1;
}

int CDBsql::DBInsertAddColToQuery(CDBsqlColumn* column)
{
    return column ? m_columns.InsertLast(column) : 0;
}

int CDBsql::DBInsertEndQuery(CharString& out)
{
    const char* table = m_table ? qv::db::CStr(*m_table) : "";
    CharString names;
    CharString markers;
    bool first = true;
    for (unsigned long pos = m_columns.GetFirstPos(); pos != DLinkedList::NullPos(); pos = m_columns.GetNextPos(pos)) {
        auto* column = static_cast<CDBsqlColumn*>(m_columns.GetAtPos(pos));
        if (!first) {
            AddKeyword(names, kComma);
            AddKeyword(markers, kComma);
        }
        first = false;
        names += column->GetName();
        markers += kMarker;
        if (column->GetType() == eColumnText)
            CheckText(table, column->GetName(), column->GetTextBytes());
        m_values.push_back(column->GetValue());
    }
    AddKeyword(out, kOpen);
    out += names;
    AddKeyword(out, kClose);
    AddKeyword(out, kValues);
    AddKeyword(out, kOpen);
    out += markers;
    AddKeyword(out, kClose);
    m_table.reset();
    m_columns.DeleteAll();
    return Result();
}

int CDBsql::DBUpdateBeginQuery(CharString& out, const char* table)
{
    Start(out);
    m_table.reset(new CharString(table ? table : ""));
    AddKeyword(out, kUpdate);
    out += table;
    AddKeyword(out, kSet);
    return 1;
}

void CDBsql::AddAssignment(CharString& out, const char* column, DBValue value, int first)
{
    if (!first)
        AddKeyword(out, kComma);
    out += column;
    AddKeyword(out, kEquals);
    out += kMarker;
    m_values.push_back(std::move(value));
}

int CDBsql::DBUpdateAddTextColToQuery(CharString& out, const char* column, const CharString* value, int first)
{
    return DBUpdateAddTextColToQuery(out, column, value ? qv::db::CStr(*value) : "", first);
}

int CDBsql::DBUpdateAddTextColToQuery(CharString& out, const char* column, const char* value, int first)
{
    const char* text = value ? value : "";
    CheckText(m_table ? qv::db::CStr(*m_table) : "", column, std::strlen(text));
    AddAssignment(out, column, DBValue(text), first);
    return Result();
}

int CDBsql::DBUpdateAddLongColToQuery(CharString& out, const char* column, long value, int first)
{
    AddAssignment(out, column, DBValue(value), first);
    return Result();
}

int CDBsql::DBUpdateAddTimeColToQuery(CharString& out, const char* column, const DBTime& value, int first)
{
    AddAssignment(out, column, DBValue(value), first);
    return Result();
}

int CDBsql::DBUpdateAddWhereToQuery(CharString& out, const char* column, long value)
{
    AddConditions(out, column, value, nullptr, 0, nullptr, 0);
    return Result();
}

int CDBsql::DBUpdateEndQuery()
{
    m_table.reset();
    return Result();
}

int CDBsql::DBUpdateTextDataQuery(CharString& out, const char* table, const char* column, const CharString* text,
                                  const char* column1, long value1, const char* column2, long value2,
                                  const char* column3, long value3)
{
    DBUpdateBeginQuery(out, table);
    DBUpdateAddTextColToQuery(out, column, text, 1);
    AddConditions(out, column1, value1, column2, value2, column3, value3);
    return DBUpdateEndQuery();
}

int CDBsql::DBUpdateTextDataQuery(CharString& out, const char* table, const char* column, const CharString* text,
                                  const char* whereColumn, int compareCode, long value)
{
    DBUpdateBeginQuery(out, table);
    DBUpdateAddTextColToQuery(out, column, text, 1);
    AddComparison(out, kWhere, whereColumn, compareCode, DBValue(value));
    return DBUpdateEndQuery();
}

int CDBsql::DBUpdateLongDataQuery(CharString& out, const char* table, const char* column, long data,
                                  const char* column1, long value1, const char* column2, long value2,
                                  const char* column3, long value3)
{
    DBUpdateBeginQuery(out, table);
    DBUpdateAddLongColToQuery(out, column, data, 1);
    AddConditions(out, column1, value1, column2, value2, column3, value3);
    return DBUpdateEndQuery();
}

int CDBsql::DBUpdateLongDataQuery(CharString& out, const char* table, const char* column, long data,
                                  const char* whereColumn, int compareCode, long value)
{
    DBUpdateBeginQuery(out, table);
    DBUpdateAddLongColToQuery(out, column, data, 1);
    AddComparison(out, kWhere, whereColumn, compareCode, DBValue(value));
    return DBUpdateEndQuery();
}

int CDBsql::DBUpdateTimeDataQuery(CharString& out, const char* table, const char* column, const DBTime& time,
                                  const char* column1, long value1, const char* column2, long value2,
                                  const char* column3, long value3)
{
    DBUpdateBeginQuery(out, table);
    DBUpdateAddTimeColToQuery(out, column, time, 1);
    AddConditions(out, column1, value1, column2, value2, column3, value3);
    return DBUpdateEndQuery();
}

int CDBsql::DBGetRowCountQuery(CharString& out, const char* table)
{
    Start(out);
    out = "SELECT COUNT(*) FROM ";
    out += table;
    return Result();
}

int CDBsql::DBGetRowCountMatchLongQuery(CharString& out, const char* table, const char* column1, long value1,
                                        const char* column2, long value2, const char* column3, long value3)
{
    DBGetRowCountQuery(out, table);
    AddConditions(out, column1, value1, column2, value2, column3, value3);
    return Result();
}

int CDBsql::DBGetRowCountMatchTextQuery(CharString& out, const char* table, const char* column,
                                        const CharString& text)
{
    DBGetRowCountQuery(out, table);
    AddComparison(out, kWhere, column, kEquals, DBValue(qv::db::CStr(text)));
    return Result();
}
