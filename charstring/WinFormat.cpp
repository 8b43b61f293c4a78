#include "charstring/WinFormat_private.h"

#include "charstring/CodePage_private.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace qv::charstring {

namespace {

// Bounded output: bytes past the limit are dropped and remembered as a cut.
class Sink {
public:
    Sink(char* out, std::size_t limit) : m_out(out), m_limit(limit) {}

    void Put(const char* bytes, std::size_t n)
    {
        std::size_t room = m_limit - m_length;
        if (n > room) {
            n = room;
            m_cut = true;
        }
        std::memcpy(m_out + m_length, bytes, n);
        m_length += n;
    }
    void Pad(char c, std::size_t n)
    {
        std::size_t room = m_limit - m_length;
        if (n > room) {
            n = room;
            m_cut = true;
        }
        std::memset(m_out + m_length, c, n);
        m_length += n;
    }
    std::size_t Finish()
    {
        m_out[m_length] = '\0';
        if (m_cut && m_length > 0) {
            // Drop a lead byte whose second byte was cut off.
            std::size_t whole = 0;
            while (whole < m_length) {
                std::size_t n = CharBytes(m_out + whole);
                if (n == 1 && whole + 1 == m_length && IsLeadByte(static_cast<unsigned char>(m_out[whole])))
                    break;
                whole += n;
            }
            m_length = whole;
            m_out[m_length] = '\0';
        }
        return m_length;
    }

private:
    char* m_out;
    std::size_t m_limit;
    std::size_t m_length = 0;
    bool m_cut = false;
};

enum class Size { Default, Short, Long, LongLong };

struct Spec {
    bool left = false;
    bool alt = false;
    bool zero = false;
    std::size_t width = 0;
    bool hasPrecision = false;
    std::size_t precision = 0;
    Size size = Size::Default;
    char type = '\0';
};

// Widths and precisions beyond the work buffer change nothing; the cap keeps them from overflowing.
constexpr std::size_t kMaxField = 1 << 16;

std::size_t ReadNumber(const char*& f)
{
    std::size_t n = 0;
    while (*f >= '0' && *f <= '9') {
        n = std::min(n * 10 + static_cast<std::size_t>(*f - '0'), kMaxField);
        ++f;
    }
    return n;
}

// Reads the part of a conversion after "%"; f ends on the type letter (or the terminator).
Spec ReadSpec(const char*& f)
{
    Spec s;
    for (;; ++f) {
        if (*f == '-')
            s.left = true;
        else if (*f == '#')
            s.alt = true;
        else if (*f == '0')
            s.zero = true;
        else
            break;
    }
    s.width = ReadNumber(f);
    if (*f == '.') {
        ++f;
        s.hasPrecision = true;
        s.precision = ReadNumber(f);
    }
    if (*f == 'h') {
        s.size = Size::Short;
        ++f;
    } else if (*f == 'l' && f[1] == 'l') {
        s.size = Size::LongLong;
        f += 2;
    } else if (*f == 'l' || *f == 'w') {
        s.size = Size::Long;
        ++f;
    } else if (f[0] == 'I' && f[1] == '6' && f[2] == '4') {
        s.size = Size::LongLong;
        f += 3;
    } else if (f[0] == 'I' && f[1] == '3' && f[2] == '2') {
        f += 3;
    }
    s.type = *f;
    return s;
}

void PutField(Sink& out, const Spec& s, const char* text, std::size_t n)
{
    std::size_t pad = s.width > n ? s.width - n : 0;
    if (!s.left)
        out.Pad(' ', pad);
    out.Put(text, n);
    if (s.left)
        out.Pad(' ', pad);
}

void PutNumber(Sink& out, const Spec& s, bool negative, std::uint64_t magnitude, unsigned base, bool upper,
               const char* prefix)
{
    const char* digitSet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[32];
    std::size_t n = 0;
    do {
        digits[n++] = digitSet[magnitude % base];
        magnitude /= base;
    } while (magnitude);
    std::size_t minDigits = s.hasPrecision ? std::max(s.precision, n) : n;
    std::size_t head = (negative ? 1 : 0) + std::strlen(prefix);
    std::size_t body = head + minDigits;
    std::size_t pad = s.width > body ? s.width - body : 0;
    bool zeroPad = s.zero && !s.left && !s.hasPrecision;
    if (!s.left && !zeroPad)
        out.Pad(' ', pad);
    if (negative)
        out.Put("-", 1);
    out.Put(prefix, std::strlen(prefix));
    if (zeroPad)
        out.Pad('0', pad);
    out.Pad('0', minDigits - n);
    while (n > 0)
        out.Put(&digits[--n], 1);
    if (s.left)
        out.Pad(' ', pad);
}

std::int64_t SignedArg(const Spec& s, va_list& args)
{
    switch (s.size) {
    case Size::Short: return static_cast<short>(va_arg(args, int));
    case Size::Long: return va_arg(args, long);
    case Size::LongLong: return va_arg(args, long long);
    default: return va_arg(args, int);
    }
}

std::uint64_t UnsignedArg(const Spec& s, va_list& args)
{
    switch (s.size) {
    case Size::Short: return static_cast<unsigned short>(va_arg(args, unsigned int));
    case Size::Long: return va_arg(args, unsigned long);
    case Size::LongLong: return va_arg(args, unsigned long long);
    default: return va_arg(args, unsigned int);
    }
}

void PutNarrowString(Sink& out, const Spec& s, const char* text)
{
    if (!text)
        text = "(null)";
    std::size_t n = s.hasPrecision ? strnlen(text, s.precision) : std::strlen(text);
    PutField(out, s, text, n);
}

void PutWideString(Sink& out, const Spec& s, const char16_t* wide)
{
    if (!wide) {
        PutNarrowString(out, s, nullptr);
        return;
    }
    std::u16string units(wide);
    if (s.hasPrecision && units.size() > s.precision)
        units.resize(s.precision);
    std::string text = FromUtf16(units.c_str());
    PutField(out, s, text.data(), text.size());
}

void PutChar(Sink& out, const Spec& s, bool wide, va_list& args)
{
    int value = va_arg(args, int);
    std::string text;
    if (wide) {
        const char16_t unit[2] = {static_cast<char16_t>(value), u'\0'};
        text = FromUtf16(unit);
    } else if (static_cast<char>(value) != '\0') {
        text.assign(1, static_cast<char>(value));
    }
    PutField(out, s, text.data(), text.size());
}

void PutConversion(Sink& out, const Spec& s, va_list& args)
{
    switch (s.type) {
    case 'd':
    case 'i': {
        std::int64_t v = SignedArg(s, args);
        std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        PutNumber(out, s, v < 0, magnitude, 10, false, "");
        break;
    }
    case 'u':
        PutNumber(out, s, false, UnsignedArg(s, args), 10, false, "");
        break;
    case 'x':
    case 'X': {
        std::uint64_t v = UnsignedArg(s, args);
        const char* prefix = s.alt && v ? (s.type == 'x' ? "0x" : "0X") : "";
        PutNumber(out, s, false, v, 16, s.type == 'X', prefix);
        break;
    }
    case 'p': {
        Spec p = s;
        p.hasPrecision = true;
        p.precision = 2 * sizeof(void*);
        PutNumber(out, p, false, reinterpret_cast<std::uintptr_t>(va_arg(args, void*)), 16, true, "");
        break;
    }
    case 'c':
        PutChar(out, s, s.size == Size::Long, args);
        break;
    case 'C':
        PutChar(out, s, s.size != Size::Short, args);
        break;
    case 's':
        if (s.size == Size::Long)
            PutWideString(out, s, va_arg(args, const char16_t*));
        else
            PutNarrowString(out, s, va_arg(args, const char*));
        break;
    case 'S':
        if (s.size == Size::Short)
            PutNarrowString(out, s, va_arg(args, const char*));
        else
            PutWideString(out, s, va_arg(args, const char16_t*));
        break;
    default:
        out.Put(&s.type, 1); // "%%" and unknown letters
        break;
    }
}

} // namespace

std::size_t FormatWin(char* out, std::size_t limit, const char* format, va_list args)
{
    Sink sink(out, limit);
    va_list ap;
    va_copy(ap, args);
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            const char* literal = f;
            while (f[1] && f[1] != '%')
                ++f;
            sink.Put(literal, static_cast<std::size_t>(f - literal + 1));
            continue;
        }
        ++f;
        Spec spec = ReadSpec(f);
        if (!*f)
            break;
        PutConversion(sink, spec, ap);
    }
    va_end(ap);
    return sink.Finish();
}

} // namespace qv::charstring
