#pragma once
// CDBsqlColumn: one column of an INSERT that CDBsql builds: its type, name and value. The
// column owns copies of its name and text.

#include "charstring/CharString.h"
#include "mailstore/DBTypes.h"
#include "mailstore/DBValue.h"

#include <memory>

enum eColumnType {
    eColumnLong = 0,
    eColumnText = 1,
    eColumnInt = 2,
    eColumnTime = 3,
};

class CDBsqlColumn {
public:
    CDBsqlColumn() = default;
    // eColumnLong or eColumnInt.
    CDBsqlColumn(eColumnType type, const char* name, long value) { SetData(type, name, value); }
    // eColumnText; a null text is stored as an empty text.
    CDBsqlColumn(eColumnType type, const char* name, const CharString* text) { SetData(type, name, text); }
    CDBsqlColumn(eColumnType type, const char* name, const char* text) { SetData(type, name, text); }
    // eColumnTime.
    CDBsqlColumn(eColumnType type, const char* name, const DBTime& time) { SetData(type, name, time); }
    CDBsqlColumn(const CDBsqlColumn&) = delete;
    CDBsqlColumn& operator=(const CDBsqlColumn&) = delete;

    // Each sets the type, a copy of the name and the value; 1.
    int SetData(eColumnType type, const char* name, long value);
    int SetData(eColumnType type, const char* name, const CharString* text);
    int SetData(eColumnType type, const char* name, const char* text);
    int SetData(eColumnType type, const char* name, const DBTime& time);

    eColumnType GetType() const { return m_type; }
    const char* GetName() const;
    // The value as it is bound to the statement.
    DBValue GetValue() const;
    // The text's length in bytes (0 for other types).
    unsigned long GetTextBytes() const;

private:
    void SetName(const char* name);

    eColumnType m_type = eColumnLong;
    std::unique_ptr<CharString> m_name;
    std::unique_ptr<CharString> m_text;
    long m_long = 0;
    int m_int = 0;
    DBTime m_time;
};
