// CharString: reading numbers from the text and writing numbers as text.
//
// Numbers are read and written in the "C" locale whatever the process's locale is, so a
// decimal point is always "." (a Qt program switches the C library to the user's locale).
#include "charstring/CharString.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include <locale.h>

namespace {

locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

double ReadDouble(const char* text, char** end)
{
    return strtod_l(text, end, CLocale());
}

template <typename T>
int Decimal(CharString& s, T value)
{
    char digits[32];
    auto r = std::to_chars(digits, digits + sizeof digits - 1, value);
    *r.ptr = '\0';
    return s.CopyFrom(digits);
}

} // namespace

int CharString::ToInt() const
{
    // The 32-bit C library saturates at the limits of int; so does this.
    long value = ToLong();
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

short CharString::ToShort() const
{
    return static_cast<short>(static_cast<unsigned short>(static_cast<unsigned int>(ToInt()) & 0xFFFFu));
}

long CharString::ToLong() const
{
    return m_buffer ? std::strtol(m_buffer, nullptr, 10) : 0;
}

unsigned short CharString::ToUShort() const
{
    return static_cast<unsigned short>(static_cast<unsigned long>(ToLong()) & 0xFFFFu);
}

unsigned long CharString::ToULong() const
{
    return m_buffer ? std::strtoul(m_buffer, nullptr, 10) : 0;
}

unsigned int CharString::ToUInt() const
{
    // As the 32-bit conversion: "-5" wraps to 0xFFFFFFFB, a magnitude beyond 32 bits saturates.
    unsigned long value = ToULong();
    bool fits = value <= UINT_MAX || value >= 0UL - static_cast<unsigned long>(UINT_MAX);
    return fits ? static_cast<unsigned int>(value) : UINT_MAX;
}

double CharString::ToDouble() const
{
    return m_buffer ? ReadDouble(m_buffer, nullptr) : 0.0;
}

int CharString::IsInt() const
{
    if (!m_buffer)
        return 0;
    char* end = nullptr;
    (void)std::strtol(m_buffer, &end, 10);
    return end != m_buffer && *end == '\0' ? 1 : 0;
}

int CharString::IsDouble() const
{
    if (!m_buffer)
        return 0;
    double value = ReadDouble(m_buffer, nullptr);
    return value != 0.0 && value != HUGE_VAL && value != -HUGE_VAL ? 1 : 0;
}

int CharString::NumToStr(short value) { return Decimal(*this, value); }
int CharString::NumToStr(unsigned short value) { return Decimal(*this, value); }
int CharString::NumToStr(int value) { return Decimal(*this, value); }
int CharString::NumToStr(unsigned int value) { return Decimal(*this, value); }
int CharString::NumToStr(long value) { return Decimal(*this, value); }
int CharString::NumToStr(unsigned long value) { return Decimal(*this, value); }

int CharString::NumToStr(double value, int digits)
{
    // Enough for every finite double in fixed notation with up to kMaxDigits decimals.
    constexpr int kMaxDigits = 340;
    if (digits < 0 || digits > kMaxDigits)
        return 0;
    std::string text(1 + 310 + 1 + kMaxDigits + 2, '\0');
    char* out = text.data();
    if (value < 0) {
        *out++ = '-';
        value = -value;
    }
    auto r = std::to_chars(out, text.data() + text.size() - 3, value, std::chars_format::fixed, digits);
    if (r.ec != std::errc())
        return 0;
    out = r.ptr;
    if (digits == 0 && std::isfinite(value)) {
        *out++ = '.';
        *out++ = '0';
    }
    *out = '\0';
    return CopyFrom(text.c_str());
}
