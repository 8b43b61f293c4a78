// Reading numbers from text and writing numbers as text.
#include "charstring/CharString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

struct ReadRow {
    const char* text; // nullptr: the null string
    int toInt;
    long toLong;
    unsigned int toUInt;
    short toShort;
    unsigned short toUShort;
    int isInt;
};

TEST(CharStringNumbers, ReadIntegers)
{
    const ReadRow rows[] = {
        {nullptr, 0, 0, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0, 0},
        {"42", 42, 42, 42, 42, 42, 1},
        {" 42", 42, 42, 42, 42, 42, 1},
        {"42 ", 42, 42, 42, 42, 42, 0},
        {"-7", -7, -7, 0xFFFFFFF9u, -7, 0xFFF9, 1},
        {"+8x", 8, 8, 8, 8, 8, 0},
        {"abc", 0, 0, 0, 0, 0, 0},
        {" ", 0, 0, 0, 0, 0, 0},
        {"-", 0, 0, 0, 0, 0, 0},
        {"65537", 65537, 65537, 65537, 1, 1, 1},
        {"4294967295", INT_MAX, 4294967295L, 4294967295u, -1, 0xFFFF, 1},
        {"99999999999", INT_MAX, 99999999999L, UINT_MAX, -1, 0xE7FF, 1},
        {"-99999999999", INT_MIN, -99999999999L, UINT_MAX, 0, 0x1801, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text ? row.text : "(null)");
        CharString s(row.text);
        EXPECT_EQ(s.ToInt(), row.toInt);
        EXPECT_EQ(s.ToLong(), row.toLong);
        EXPECT_EQ(s.ToUInt(), row.toUInt);
        EXPECT_EQ(s.ToShort(), row.toShort);
        EXPECT_EQ(s.ToUShort(), row.toUShort);
        EXPECT_EQ(s.IsInt(), row.isInt);
    }
    EXPECT_EQ(CharString("18446744073709551615").ToULong(), ULONG_MAX);
}

struct DoubleRow {
    const char* text;
    double value;
    int isDouble;
};

TEST(CharStringNumbers, ReadDoubles)
{
    const DoubleRow rows[] = {
        {nullptr, 0.0, 0},
        {"", 0.0, 0},
        {"0", 0.0, 0},
        {"0.0", 0.0, 0},
        {"abc", 0.0, 0},
        {"1.5kg", 1.5, 1},
        {" -2.25", -2.25, 1},
        {"1e999", HUGE_VAL, 0},
        {"-1e999", -HUGE_VAL, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text ? row.text : "(null)");
        CharString s(row.text);
        EXPECT_EQ(s.ToDouble(), row.value);
        EXPECT_EQ(s.IsDouble(), row.isDouble);
    }
}

TEST(CharStringNumbers, WriteIntegers)
{
    CharString s;
    EXPECT_EQ(s.NumToStr(static_cast<long>(-7)), 1);
    EXPECT_STREQ(s, "-7");
    s.NumToStr(static_cast<short>(-32768));
    EXPECT_STREQ(s, "-32768");
    s.NumToStr(static_cast<unsigned short>(65535));
    EXPECT_STREQ(s, "65535");
    s.NumToStr(ULONG_MAX);
    EXPECT_STREQ(s, "18446744073709551615");
    s.NumToStr(12);
    EXPECT_STREQ(s, "12");
    s.NumToStr(0u);
    EXPECT_STREQ(s, "0");
}

struct FixedRow {
    double value;
    int digits;
    const char* text;
};

TEST(CharStringNumbers, WriteFixedPoint)
{
    const FixedRow rows[] = {
        {-0.5, 1, "-0.5"},
        {0.05, 2, "0.05"},
        {2.5, 2, "2.50"},
        {3.4, 0, "3.0"},
        {3.6, 0, "4.0"},
        {0.0, 3, "0.000"},
        {0.001, 3, "0.001"},
        {123.456, 1, "123.5"},
        {-1234567.125, 3, "-1234567.125"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        CharString s;
        EXPECT_EQ(s.NumToStr(row.value, row.digits), 1);
        EXPECT_STREQ(s, row.text);
    }
    CharString s("keep");
    EXPECT_EQ(s.NumToStr(1.0, -1), 0);
    EXPECT_STREQ(s, "keep");
}

} // namespace
