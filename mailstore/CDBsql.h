#pragma once
// CDBsql: the builder of the mail store's statements. Each operation writes the SQL text into
// its output (emptying it first, except the calls that continue an INSERT or UPDATE) with a "?"
// marker in place of every value, and keeps the values, in marker order, in the builder. The
// connection runs the two together:
//
//     CDBsql sql;  CharString text;
//     sql.DBDeleteQuery(text, "Message", "ID", id);
//     conn->DBExecute(text, sql);
//
// Table and column names are the program's own constants and go into the text as they are;
// values never do. A text value longer than its column (ColumnLimits) is refused with a log
// line: the operation returns 0 and the connection will not run the statement.
//
// One builder serves one statement at a time; an operation that starts a statement forgets the
// values of the one before.

#include "charstring/CharString.h"
#include "charstring/DLinkedList.h"
#include "mailstore/CDBsqlColumn.h"
#include "mailstore/DBValue.h"

#include <memory>
#include <span>
#include <vector>

class CDBsql {
public:
    CDBsql() = default;
    ~CDBsql() = default;
    CDBsql(const CDBsql&) = delete;
    CDBsql& operator=(const CDBsql&) = delete;

    // The SQL fragment of a keyword code (1 "SELECT " ... 22 "%"); "" for any other code.
    static const char* GetKeyword(int code);

    // SELECT columns FROM table [WHERE column1 = ? [AND column2 = ? [AND column3 = ?]]]; a null
    // column ends the conditions.
    int DBSelectQuery(CharString& out, const char* table, const char* columns, const char* column1 = nullptr,
                      long value1 = 0, const char* column2 = nullptr, long value2 = 0, const char* column3 = nullptr,
                      long value3 = 0);
    // SELECT columns FROM table WHERE textColumn = ? [AND longColumn = ?].
    int DBSelectQuery(CharString& out, const char* table, const char* columns, const char* textColumn,
                      const CharString* text, const char* longColumn, long value);
    // SELECT MAX (column) FROM table.
    int DBSelectMaxQuery(CharString& out, const char* table, const char* column);
    // DELETE FROM table [WHERE ...] as in the first SELECT form.
    int DBDeleteQuery(CharString& out, const char* table, const char* column1 = nullptr, long value1 = 0,
                      const char* column2 = nullptr, long value2 = 0, const char* column3 = nullptr,
                      long value3 = 0);

    // INSERT INTO table (columns) VALUES (?, ...): begin, add the columns (the builder keeps
    // the pointers, not the columns, until the end), end.
    int DBInsertBeginQuery(CharString& out, const char* table);
    int DBInsertAddColToQuery(CDBsqlColumn* column);
    int DBInsertEndQuery(CharString& out);

    // UPDATE table SET column = ?, ... WHERE column = ?.
    int DBUpdateBeginQuery(CharString& out, const char* table);
    int DBUpdateAddTextColToQuery(CharString& out, const char* column, const CharString* value, int first);
    int DBUpdateAddTextColToQuery(CharString& out, const char* column, const char* value, int first);
    int DBUpdateAddLongColToQuery(CharString& out, const char* column, long value, int first);
    int DBUpdateAddTimeColToQuery(CharString& out, const char* column, const DBTime& value, int first);
    int DBUpdateAddWhereToQuery(CharString& out, const char* column, long value);
    int DBUpdateEndQuery();

    // One-column updates: UPDATE table SET column = ? and up to three long conditions, or one
    // condition whose comparison is the keyword of compareCode (16 " = ", 17 " < ", 18 " > ").
    int DBUpdateTextDataQuery(CharString& out, const char* table, const char* column, const CharString* text,
                              const char* column1, long value1, const char* column2 = nullptr, long value2 = 0,
                              const char* column3 = nullptr, long value3 = 0);
    int DBUpdateTextDataQuery(CharString& out, const char* table, const char* column, const CharString* text,
                              const char* whereColumn, int compareCode, long value);
    int DBUpdateLongDataQuery(CharString& out, const char* table, const char* column, long data,
                              const char* column1, long value1, const char* column2 = nullptr, long value2 = 0,
                              const char* column3 = nullptr, long value3 = 0);
    int DBUpdateLongDataQuery(CharString& out, const char* table, const char* column, long data,
                              const char* whereColumn, int compareCode, long value);
    int DBUpdateTimeDataQuery(CharString& out, const char* table, const char* column, const DBTime& time,
                              const char* column1, long value1, const char* column2 = nullptr, long value2 = 0,
                              const char* column3 = nullptr, long value3 = 0);

    // SELECT COUNT(*) FROM table, with up to three long conditions or one text condition.
    int DBGetRowCountQuery(CharString& out, const char* table);
    int DBGetRowCountMatchLongQuery(CharString& out, const char* table, const char* column1, long value1,
                                    const char* column2 = nullptr, long value2 = 0, const char* column3 = nullptr,
                                    long value3 = 0);
    int DBGetRowCountMatchTextQuery(CharString& out, const char* table, const char* column, const CharString& text);

    // The values of the statement last built, in marker order.
    std::span<const DBValue> GetValues() const { return m_values; }
    // True when a value of the statement last built was refused (too long for its column).
    bool IsRefused() const { return m_refused; }

private:
    void Start(CharString& out);
    void AddKeyword(CharString& out, int code);
    void AddConditions(CharString& out, const char* column1, long value1, const char* column2, long value2,
                       const char* column3, long value3);
    // join (WHERE or AND), column, the comparison, a marker; the value joins the list.
    void AddComparison(CharString& out, int joinCode, const char* column, int compareCode, DBValue value);
    void AddAssignment(CharString& out, const char* column, DBValue value, int first);
    // Checks a text value against its column; false (and the statement refused) when too long.
    bool CheckText(const char* table, const char* column, unsigned long bytes);
    int Result() const { return m_refused ? 0 : 1; }

    std::unique_ptr<CharString> m_table; // between the begin and end of an INSERT or UPDATE
    DLinkedList m_columns;               // INSERT columns; not owned
    std::vector<DBValue> m_values;
    bool m_refused = false;
};
