// CharString: construction, allocation, copying in and out, access and size.
#include "charstring/CharString.h"

#include "charstring/CharString_private.h"
#include "charstring/CodePage_private.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

using namespace qv::charstring;

namespace qv::charstring {

char* AllocBuffer(unsigned long size)
{
    if (size == 0 || size > kMaxBufferSize)
        return nullptr;
    return static_cast<char*>(std::malloc(size));
}

void FreeBuffer(char* buffer)
{
    std::free(buffer);
}

unsigned long RoomFor(unsigned long a, unsigned long b)
{
    if (a >= kMaxBufferSize || b >= kMaxBufferSize - a)
        return 0;
    return a + b + 1;
}

} // namespace qv::charstring

// ---- Code page ----

int CharString::SetCodePage(unsigned int codePage)
{
    return SetCurrentCodePage(codePage) ? 1 : 0;
}

unsigned int CharString::GetCodePage()
{
    return CurrentCodePage();
}

// ---- Construction, lifetime, allocation ----

CharString::CharString() = default;

CharString::CharString(const char* text)
{
    if (!text)
        return;
    unsigned long size = RoomFor(std::strlen(text), 0);
    if (char* buffer = AllocBuffer(size)) {
        std::memcpy(buffer, text, size);
        m_buffer = buffer;
        m_size = size;
    }
}

CharString::CharString(const char* text, unsigned long n, unsigned long max)
{
    if (!text)
        return;
    unsigned long size = RoomFor(max, 0);
    if (char* buffer = AllocBuffer(size)) {
        std::size_t bytes = strnlen(text, std::min(n, max));
        std::memcpy(buffer, text, bytes);
        buffer[bytes] = '\0';
        m_buffer = buffer;
        m_size = size;
    }
}

CharString::CharString(const CharString& other) : CharString(other.m_buffer)
{
}

CharString::CharString(const CharString& other, unsigned long n, unsigned long max)
    : CharString(other.m_buffer, n, max)
{
}

CharString::CharString(char ch, unsigned long count)
{
    unsigned long size = RoomFor(count, 0);
    if (char* buffer = AllocBuffer(size)) {
        std::memset(buffer, ch, count);
        buffer[count] = '\0';
        m_buffer = buffer;
        m_size = size;
    }
}

CharString::~CharString()
{
    FreeBuffer(m_buffer);
}

void* CharString::operator new(std::size_t size) noexcept
{
    return std::malloc(size);
}

void* CharString::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size);
}

void CharString::operator delete(void* p) noexcept
{
    std::free(p);
}

void* CharString::operator new[](std::size_t size) noexcept
{
    return std::malloc(size);
}

void CharString::operator delete[](void* p) noexcept
{
    std::free(p);
}

// ---- Buffer management ----

bool CharString::OwnsPointer(const void* p) const
{
    auto c = static_cast<const char*>(p);
    std::less_equal<const char*> le;
    std::less<const char*> lt;
    return m_buffer && c && le(m_buffer, c) && lt(c, m_buffer + m_size);
}

// Gives the buffer exactly newSize bytes, keeping the whole characters of the text that fit.
int CharString::Resize(unsigned long newSize)
{
    if (newSize == m_size)
        return 1;
    if (newSize == 0) {
        FreeBuffer(m_buffer);
        m_buffer = nullptr;
        m_size = 0;
        return 1;
    }
    char* buffer = AllocBuffer(newSize);
    if (!buffer)
        return 0;
    std::size_t keep = m_buffer ? WholeCharBytes(m_buffer, newSize - 1) : 0;
    if (keep)
        std::memcpy(buffer, m_buffer, keep);
    buffer[keep] = '\0';
    FreeBuffer(m_buffer);
    m_buffer = buffer;
    m_size = newSize;
    return 1;
}

// Makes sure the buffer holds room bytes; a new buffer keeps nothing of the old text.
int CharString::MakeRoom(unsigned long room)
{
    if (room == 0)
        return 0; // more than a buffer may hold
    if (m_buffer && m_size >= room)
        return 1;
    char* buffer = AllocBuffer(room);
    if (!buffer)
        return 0;
    buffer[0] = '\0';
    FreeBuffer(m_buffer);
    m_buffer = buffer;
    m_size = room;
    return 1;
}

// ---- Assignment and copying in ----

int CharString::CopyIn(const char* text, unsigned long start, unsigned long count)
{
    if (!text) {
        Resize(0);
        return 1;
    }
    if (text == m_buffer)
        return 0;
    const char* rest = text + WalkChars(text, start).bytes;
    std::size_t restBytes = std::strlen(rest);
    std::size_t copyBytes = WalkChars(rest, count).bytes;
    if (OwnsPointer(rest)) {
        // A source inside this buffer is never longer than it: no new buffer is needed.
        std::memmove(m_buffer, rest, copyBytes);
        m_buffer[copyBytes] = '\0';
        return 1;
    }
    if (!MakeRoom(RoomFor(restBytes, 0)))
        return 0;
    std::memcpy(m_buffer, rest, copyBytes);
    m_buffer[copyBytes] = '\0';
    return 1;
}

CharString& CharString::operator=(const CharString& other)
{
    if (&other != this)
        CopyIn(other.m_buffer, 0, kAllChars);
    return *this;
}

CharString& CharString::operator=(const char* text)
{
    CopyIn(text, 0, kAllChars);
    return *this;
}

void CharString::AssignChar(char ch)
{
    const char text[2] = {ch, '\0'};
    CopyIn(text, 0, kAllChars);
}

int CharString::CopyFrom(const CharString& other)
{
    if (&other == this)
        return 0;
    return CopyIn(other.m_buffer, 0, kAllChars);
}

int CharString::CopyFrom(const char* text)
{
    return CopyIn(text, 0, kAllChars);
}

int CharString::CopyChrsFrom(const char* text, unsigned long count)
{
    return CopyIn(text, 0, count);
}

int CharString::CopyChrsFrom(const CharString& other, unsigned long count)
{
    if (&other == this)
        return 0;
    return CopyIn(other.m_buffer, 0, count);
}

int CharString::CopyChrsFrom(const char* text, unsigned long start, unsigned long count)
{
    return CopyIn(text, start, count);
}

int CharString::CopyChrsFrom(const CharString& other, unsigned long start, unsigned long count)
{
    if (&other == this)
        return 0;
    return CopyIn(other.m_buffer, start, count);
}

int CharString::CopyChrsFrom(char ch, unsigned long count)
{
    if (!MakeRoom(RoomFor(count, 0)))
        return 0;
    std::memset(m_buffer, ch, count);
    m_buffer[count] = '\0';
    return 1;
}

int CharString::CopyBytesFrom(const void* bytes, unsigned long n)
{
    if (!bytes) {
        Resize(0);
        return 1;
    }
    if (bytes == m_buffer)
        return 0;
    if (OwnsPointer(bytes)) {
        auto from = static_cast<const char*>(bytes);
        if (n > static_cast<unsigned long>(m_buffer + m_size - from))
            return 0; // would read past the end of this string's own buffer
        std::memmove(m_buffer, from, n);
        m_buffer[n] = '\0';
        return 1;
    }
    if (!MakeRoom(RoomFor(n, 0)))
        return 0;
    std::memcpy(m_buffer, bytes, n);
    m_buffer[n] = '\0';
    return 1;
}

int CharString::CopyFromUnicode(const char16_t* wide)
{
    if (!wide)
        return CopyIn(nullptr, 0, 0);
    std::string text = FromUtf16(wide);
    return CopyIn(text.c_str(), 0, kAllChars);
}

// ---- Copying out ----

int CharString::CopyTo(char* dst, unsigned long count) const
{
    return CopyChrsTo(dst, count);
}

int CharString::CopyChrsTo(char* dst, unsigned long count) const
{
    if (!m_buffer || !dst)
        return 0;
    std::size_t bytes = WalkChars(m_buffer, count).bytes;
    std::memmove(dst, m_buffer, bytes);
    dst[bytes] = '\0';
    return bytes > 0 ? 1 : 0;
}

int CharString::CopyChrsTo(CharString& other, unsigned long count) const
{
    if (!m_buffer || count == 0)
        return 0;
    std::size_t bytes = WalkChars(m_buffer, count).bytes;
    if (&other == this) {
        m_buffer[bytes] = '\0';
        return bytes > 0 ? 1 : 0;
    }
    if (!other.MakeRoom(bytes + 1))
        return 0;
    std::memcpy(other.m_buffer, m_buffer, bytes);
    other.m_buffer[bytes] = '\0';
    return bytes > 0 ? 1 : 0;
}

int CharString::CopyTo(CharString& other) const
{
    if (IsEmpty())
        return 0;
    return CopyChrsTo(other, MaxLength());
}

int CharString::CopyToUnicode(char16_t* dst, unsigned long count) const
{
    if (!dst)
        return 0;
    std::u16string wide = count ? ToUtf16(m_buffer) : std::u16string();
    std::size_t n = std::min<std::size_t>(count, wide.size());
    // Never end on the first half of a surrogate pair.
    if (n > 0 && n < wide.size() && wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF)
        --n;
    std::copy_n(wide.data(), n, dst);
    dst[n] = u'\0';
    return 1;
}

// ---- Access and size ----

CharString::operator const char*() const
{
    return m_buffer;
}

const char* CharString::GetSafeBufferPtr() const
{
    return m_buffer;
}

char* CharString::GetBufferPtr()
{
    return m_buffer;
}

char& CharString::ZeroByte()
{
    thread_local char zero = '\0';
    zero = '\0';
    return zero;
}

char& CharString::CharAt(unsigned long i)
{
    if (!m_buffer)
        return ZeroByte();
    return m_buffer[WalkChars(m_buffer, i).bytes];
}

char& CharString::GetByteAt(unsigned long i)
{
    return i < m_size ? m_buffer[i] : ZeroByte();
}

const char& CharString::GetByteAt(unsigned long i) const
{
    return i < m_size ? m_buffer[i] : ZeroByte();
}

unsigned long CharString::Length() const
{
    return m_buffer ? CountChars(m_buffer) : 0;
}

unsigned long CharString::ByteLength() const
{
    return m_buffer ? std::strlen(m_buffer) : 0;
}

unsigned long CharString::MaxLength() const
{
    return m_size ? m_size - 1 : 0;
}

int CharString::SetMaxLength(unsigned long n)
{
    unsigned long size = RoomFor(n, 0);
    return size ? Resize(size) : 0;
}

int CharString::IsNull() const
{
    return m_buffer ? 0 : 1;
}

int CharString::IsEmpty() const
{
    return !m_buffer || m_buffer[0] == '\0' ? 1 : 0;
}

unsigned long CharString::ChrCntToByteCnt(unsigned long start, unsigned long n) const
{
    if (!m_buffer)
        return 0;
    const char* from = m_buffer + WalkChars(m_buffer, start).bytes;
    return WalkChars(from, n).bytes;
}

unsigned long CharString::ByteCntToChrCnt(unsigned long start, unsigned long b) const
{
    if (!m_buffer)
        return 0;
    const char* from = m_buffer + WalkChars(m_buffer, start).bytes;
    return CharsBeginningIn(from, b);
}
