#pragma once
// BufferString: the text string of the web-mail framework, a ByteBuffer that holds text. A null
// text counts as the empty one wherever a text is taken.

#include "charstring/AsciiText.h"
#include "webmail/ByteBuffer.h"

#include <string>
#include <string_view>

class BufferString : public ByteBuffer {
public:
    BufferString() = default;
    BufferString(const char* text) { AssignText(text); }
    BufferString(std::string_view text) { AssignBytes(text.data(), static_cast<int>(text.size())); }

    virtual BOOL AssignText(const char* text);
    virtual BOOL AssignBytes(const void* bytes, int n);

    BOOL AppendText(const char* text);
    BOOL AppendBytes(const void* bytes, int n) { return Append(bytes, n); }
    BOOL AppendView(std::string_view text) { return Append(text.data(), static_cast<int>(text.size())); }
    BufferString& operator+=(const char* text)
    {
        AppendText(text);
        return *this;
    }
    BOOL SetText(const char* text) { return AssignText(text); }
    void Empty() { Free(); }
    bool IsEmpty() const { return Length() == 0; }

    // "" when there is no data.
    const char* c_str() const { return Data() ? Data() : ""; }
    std::string Str() const { return std::string(View()); }

    // Comparisons with the whole text; a null text is unequal.
    bool Equals(const char* text) const;
    bool EqualsNoCase(const char* text) const;
    // The first n bytes equal text's first n; FALSE for n < 1, a null text, or a shorter string.
    bool StartsWith(const char* text, int n) const;
    bool StartsWithNoCase(const char* text, int n) const;
};

// ASCII case-insensitive helpers shared by the framework.
namespace qv::webmail {

char LowerAscii(char c);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// The offset of needle in text at or after from, ignoring ASCII case; npos when absent.
using qv::text::FindNoCase;

} // namespace qv::webmail
