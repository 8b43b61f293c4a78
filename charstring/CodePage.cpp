#include "charstring/CodePage_private.h"

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>

#include <iconv.h>

namespace qv::charstring {

namespace {

// 1252 is the single-byte default: Windows-1252 (Latin-1 with the printable 0x80-0x9F block).
// 932 is the double-byte Japanese code page (Shift-JIS as Windows extends it).
constexpr unsigned int kSingleByte = 1252;
constexpr unsigned int kDoubleByte = 932;

std::atomic<unsigned int> g_codePage{kSingleByte};

const char* IconvName(unsigned int codePage)
{
    return codePage == kDoubleByte ? "CP932" : "CP1252";
}

const char* Utf16Name()
{
    return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
}

// One iconv conversion, closed when it goes out of scope.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Ok())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of [in, in + inLeft) as it can into out; returns iconv's errno (0 when
    // everything was converted).
    int Step(const char*& in, std::size_t& inLeft, std::string& out)
    {
        char chunk[256];
        while (inLeft > 0) {
            char* src = const_cast<char*>(in);
            char* dst = chunk;
            std::size_t room = sizeof chunk;
            std::size_t rc = iconv(m_cd, &src, &inLeft, &dst, &room);
            out.append(chunk, static_cast<std::size_t>(dst - chunk));
            in = src;
            if (rc == static_cast<std::size_t>(-1) && errno != E2BIG)
                return errno;
        }
        return 0;
    }

private:
    iconv_t m_cd;
};

void AppendUnit(std::string& out, char16_t unit)
{
    out.append(reinterpret_cast<const char*>(&unit), sizeof unit);
}

// The five bytes Windows-1252 leaves undefined; they convert to and from their own code point.
bool IsUndefinedSingleByte(char16_t u)
{
    return u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D;
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

} // namespace

unsigned int CurrentCodePage()
{
    return g_codePage.load(std::memory_order_relaxed);
}

bool SetCurrentCodePage(unsigned int codePage)
{
    if (codePage != kSingleByte && codePage != kDoubleByte)
        return false;
    g_codePage.store(codePage, std::memory_order_relaxed);
    return true;
}

bool IsLeadByte(unsigned char byte)
{
    if (CurrentCodePage() != kDoubleByte)
        return false;
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::size_t CharBytes(const char* p)
{
    if (*p == '\0')
        return 0;
    return IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0' ? 2 : 1;
}

Walk WalkChars(const char* p, std::size_t maxChars)
{
    Walk w{0, 0};
    while (w.chars < maxChars) {
        std::size_t n = CharBytes(p + w.bytes);
        if (n == 0)
            break;
        w.bytes += n;
        ++w.chars;
    }
    return w;
}

std::size_t CountChars(const char* p)
{
    return WalkChars(p, static_cast<std::size_t>(-1)).chars;
}

std::size_t CharsBeginningIn(const char* p, std::size_t maxBytes)
{
    std::size_t bytes = 0, chars = 0;
    while (bytes < maxBytes) {
        std::size_t n = CharBytes(p + bytes);
        if (n == 0)
            break;
        bytes += n;
        ++chars;
    }
    return chars;
}

std::size_t WholeCharBytes(const char* p, std::size_t maxBytes)
{
    std::size_t bytes = 0;
    for (;;) {
        std::size_t n = CharBytes(p + bytes);
        if (n == 0 || bytes + n > maxBytes)
            return bytes;
        bytes += n;
    }
}

unsigned int CharCode(const char* p)
{
    auto lead = static_cast<unsigned char>(p[0]);
    if (CharBytes(p) == 2)
        return static_cast<unsigned int>(lead) << 8 | static_cast<unsigned char>(p[1]);
    return lead;
}

std::u16string ToUtf16(const char* text)
{
    std::u16string result;
    if (!text || !*text)
        return result;
    unsigned int codePage = CurrentCodePage();
    Converter conv(Utf16Name(), IconvName(codePage));
    if (!conv.Ok())
        return result;
    std::string out;
    const char* in = text;
    std::size_t left = std::strlen(text);
    while (left > 0) {
        if (conv.Step(in, left, out) == 0)
            break;
        // A byte the code page leaves undefined (single-byte: kept as its own code point, the way
        // the system's own conversion treats them) or a broken double-byte sequence (U+FFFD).
        auto bad = static_cast<unsigned char>(*in);
        if (codePage == kDoubleByte) {
            std::size_t skip = CharBytes(in);
            AppendUnit(out, u'\uFFFD');
            in += skip;
            left -= skip;
        } else {
            AppendUnit(out, static_cast<char16_t>(bad));
            ++in;
            --left;
        }
    }
    result.resize(out.size() / sizeof(char16_t));
    std::memcpy(result.data(), out.data(), result.size() * sizeof(char16_t));
    return result;
}

std::string FromUtf16(const char16_t* wide)
{
    std::string out;
    if (!wide || !*wide)
        return out;
    unsigned int codePage = CurrentCodePage();
    Converter conv(IconvName(codePage), Utf16Name());
    if (!conv.Ok())
        return out;
    std::size_t units = std::char_traits<char16_t>::length(wide);
    const char* in = reinterpret_cast<const char*>(wide);
    std::size_t left = units * sizeof(char16_t);
    while (left >= sizeof(char16_t)) {
        if (conv.Step(in, left, out) == 0)
            break;
        // A character the code page cannot hold, or a lone surrogate: one '?' in its place
        // (an undefined single byte's own code point gives that byte back).
        char16_t unit;
        std::memcpy(&unit, in, sizeof unit);
        std::size_t skip = sizeof(char16_t);
        if (IsHighSurrogate(unit) && left >= 2 * sizeof(char16_t)) {
            char16_t next;
            std::memcpy(&next, in + sizeof unit, sizeof next);
            if (IsLowSurrogate(next))
                skip *= 2;
        }
        out.push_back(codePage != kDoubleByte && IsUndefinedSingleByte(unit) ? static_cast<char>(unit) : '?');
        in += skip;
        left -= skip;
    }
    return out;
}

} // namespace qv::charstring
