#pragma once
// The owned, optional texts of a record (a subject, a path, ...), kept by field number. An
// unset text reads as the library's shared empty string, or as "".

#include "charstring/CharString.h"

#include <array>
#include <cstddef>
#include <memory>

namespace qv::db {

// The text of a string; "" for the null string.
inline const char* CStr(const CharString& text)
{
    const char* p = text.GetSafeBufferPtr();
    return p ? p : "";
}

// The one empty string that accessors of unset texts return.
const CharString* SharedEmpty();

template <std::size_t N>
class TextFields {
public:
    // A copy of the text; null clears the field.
    void Set(std::size_t field, const CharString* text)
    {
        m_texts[field].reset(text && !text->IsNull() ? new CharString(*text) : nullptr);
    }
    void Set(std::size_t field, const char* text) { m_texts[field].reset(text ? new CharString(text) : nullptr); }
    void Clear(std::size_t field) { m_texts[field].reset(); }
    void ClearAll()
    {
        for (auto& text : m_texts)
            text.reset();
    }
    bool IsSet(std::size_t field) const { return m_texts[field] != nullptr; }
    const CharString* Get(std::size_t field) const { return m_texts[field] ? m_texts[field].get() : SharedEmpty(); }
    const char* CStr(std::size_t field) const { return m_texts[field] ? qv::db::CStr(*m_texts[field]) : ""; }

private:
    std::array<std::unique_ptr<CharString>, N> m_texts;
};

} // namespace qv::db
