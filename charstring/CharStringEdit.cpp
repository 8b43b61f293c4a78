// CharString: appending, prepending, inserting, removing, replacing and truncating.
#include "charstring/CharString.h"

#include "charstring/CharString_private.h"
#include "charstring/CodePage_private.h"

#include <cstring>

using namespace qv::charstring;

namespace {

void PutBytes(char* dst, const char* insert, char fill, unsigned long n)
{
    if (insert)
        std::memcpy(dst, insert, n);
    else
        std::memset(dst, fill, n);
}

} // namespace

int CharString::AppendBytes(const char* insert, char fill, unsigned long n)
{
    if (n == 0)
        return 0;
    unsigned long old = ByteLength();
    unsigned long need = RoomFor(old, n);
    if (need == 0)
        return 0;
    if (need > m_size) {
        // The source may lie in the buffer about to be replaced: build the result first.
        char* buffer = AllocBuffer(need);
        if (!buffer)
            return 0;
        if (old)
            std::memcpy(buffer, m_buffer, old);
        PutBytes(buffer + old, insert, fill, n);
        buffer[old + n] = '\0';
        FreeBuffer(m_buffer);
        m_buffer = buffer;
        m_size = need;
        return 1;
    }
    if (insert && OwnsPointer(insert))
        std::memmove(m_buffer + old, insert, n);
    else
        PutBytes(m_buffer + old, insert, fill, n);
    m_buffer[old + n] = '\0';
    return 1;
}

int CharString::Splice(unsigned long pos, unsigned long removeChars, const char* insert, char fill,
                       unsigned long n)
{
    const char* text = m_buffer ? m_buffer : "";
    unsigned long prefix = WalkChars(text, pos).bytes;
    unsigned long removed = WalkChars(text + prefix, removeChars).bytes;
    const char* tail = text + prefix + removed;
    unsigned long tailBytes = std::strlen(tail);
    unsigned long need = RoomFor(prefix, n);
    need = need ? RoomFor(need - 1, tailBytes) : 0;
    char* buffer = AllocBuffer(need);
    if (!buffer)
        return 0;
    std::memcpy(buffer, text, prefix);
    PutBytes(buffer + prefix, insert, fill, n);
    std::memcpy(buffer + prefix + n, tail, tailBytes);
    buffer[need - 1] = '\0';
    FreeBuffer(m_buffer);
    m_buffer = buffer;
    m_size = need;
    return 1;
}

// ---- Append ----

int CharString::Append(const char* text)
{
    if (!text)
        return 0;
    return AppendBytes(text, 0, std::strlen(text));
}

int CharString::Append(const CharString& other)
{
    return Append(other.m_buffer);
}

int CharString::Append(const char* text, unsigned long count)
{
    if (!text)
        return 0;
    return AppendBytes(text, 0, WalkChars(text, count).bytes);
}

int CharString::Append(const CharString& other, unsigned long count)
{
    return Append(other.m_buffer, count);
}

int CharString::Append(char ch)
{
    return ch ? AppendBytes(nullptr, ch, 1) : 0;
}

int CharString::Append(char ch, unsigned long count)
{
    return ch ? AppendBytes(nullptr, ch, count) : 0;
}

int CharString::AppendBlanks(unsigned long count)
{
    return Append(' ', count);
}

CharString& CharString::operator+=(const char* text)
{
    Append(text);
    return *this;
}

CharString& CharString::operator+=(const CharString& other)
{
    Append(other);
    return *this;
}

CharString& CharString::operator+=(char ch)
{
    Append(ch);
    return *this;
}

// ---- Prepend: always a new buffer of exactly the result's size ----

int CharString::Prepend(const char* text)
{
    if (!text)
        return Splice(0, 0, nullptr, 0, 0); // no characters; the buffer is made exact
    if (!*text)
        return 0;
    return Splice(0, 0, text, 0, std::strlen(text));
}

int CharString::Prepend(const CharString& other)
{
    return Prepend(other.m_buffer);
}

int CharString::Prepend(const char* text, unsigned long count)
{
    if (!text)
        return Splice(0, 0, nullptr, 0, 0);
    unsigned long n = WalkChars(text, count).bytes;
    return n ? Splice(0, 0, text, 0, n) : 0;
}

int CharString::Prepend(const CharString& other, unsigned long count)
{
    return Prepend(other.m_buffer, count);
}

int CharString::Prepend(char ch)
{
    return Prepend(ch, 1);
}

int CharString::Prepend(char ch, unsigned long count)
{
    if (!ch || !count)
        return 0;
    return Splice(0, 0, nullptr, ch, count);
}

int CharString::PrependBlanks(unsigned long count)
{
    return Prepend(' ', count);
}

// ---- Insert, remove, replace ----

int CharString::InsertChrs(unsigned long pos, const char* text)
{
    if (!text || !*text)
        return 0;
    if (!m_buffer || pos >= Length())
        return Append(text);
    return Splice(pos, 0, text, 0, std::strlen(text));
}

int CharString::InsertChrs(unsigned long pos, char ch, unsigned long count)
{
    if (!ch || !count)
        return 0;
    unsigned long length = Length();
    if (!m_buffer || pos == length)
        return Append(ch, count);
    if (pos > length)
        return 0;
    return Splice(pos, 0, nullptr, ch, count);
}

int CharString::RemoveChrs(unsigned long pos, unsigned long count)
{
    if (!m_buffer || count == 0)
        return 0;
    unsigned long length = Length();
    if (pos > length || count > length - pos)
        return 0;
    return Splice(pos, count, nullptr, 0, 0);
}

int CharString::Replace(unsigned long pos, char ch)
{
    if (!m_buffer || pos >= Length())
        return 0;
    char* at = m_buffer + WalkChars(m_buffer, pos).bytes;
    if (CharBytes(at) == 2)
        std::memmove(at + 1, at + 2, std::strlen(at + 2) + 1);
    *at = ch;
    return 1;
}

int CharString::Replace(unsigned long pos, const char* text)
{
    if (!m_buffer || !text || pos >= Length())
        return 0;
    return Splice(pos, 1, text, 0, std::strlen(text));
}

int CharString::ReplaceAll(char from, char to)
{
    if (!m_buffer || !from)
        return 0;
    int found = 0;
    for (char* p = m_buffer; *p; p += CharBytes(p)) {
        if (CharBytes(p) == 1 && *p == from) {
            *p = to;
            found = 1;
            if (!to)
                break; // the text ends here now
        }
    }
    return found;
}

int CharString::Truncate(unsigned long n)
{
    if (!m_buffer) {
        unsigned long size = RoomFor(n, 0);
        return size ? Resize(size) : 0;
    }
    unsigned long bytes = WalkChars(m_buffer, n).bytes;
    m_buffer[bytes] = '\0';
    return Resize(bytes + 1);
}
