#pragma once
// DBValue: one value bound to a "?" marker of a statement. Values never go into SQL text: a
// statement names its values with "?" markers and the connection binds these objects to them,
// in order, so quotes, "|" and any other byte are stored exactly as given.
//
//     conn.DBExecute("update MESSAGE set state = ? where type = ?", {eStateRetired, eTypeReassembled});
//
// A DBValue keeps its own copy of a text, so it may be made from a temporary.

#include "charstring/CharString.h"
#include "mailstore/DBTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class DBValue {
public:
    enum class Kind { Null, Integer, Text, Time };

    // SQL NULL.
    DBValue() = default;
    DBValue(std::nullptr_t) {}
    DBValue(int value) : m_kind(Kind::Integer), m_integer(value) {}
    DBValue(long value) : m_kind(Kind::Integer), m_integer(value) {}
    DBValue(long long value) : m_kind(Kind::Integer), m_integer(value) {}
    // A null pointer is SQL NULL.
    DBValue(const char* text);
    DBValue(std::string_view text) : m_kind(Kind::Text), m_text(text) {}
    DBValue(const std::string& text) : m_kind(Kind::Text), m_text(text) {}
    // A null string is SQL NULL.
    DBValue(const CharString& text);
    explicit DBValue(const DBTime& time) : m_kind(Kind::Time), m_time(time) {}

    Kind GetKind() const { return m_kind; }
    std::int64_t GetInteger() const { return m_integer; }
    const std::string& GetText() const { return m_text; }
    const DBTime& GetTime() const { return m_time; }

private:
    Kind m_kind = Kind::Null;
    std::int64_t m_integer = 0;
    std::string m_text;
    DBTime m_time;
};
