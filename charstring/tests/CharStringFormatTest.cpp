// Formatting by the system's wvsprintf rules, string resources and message boxes.
#include "charstring/CharString.h"

#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

struct FormatRow {
    const char* label;
    std::function<int(CharString&)> format;
    const char* expected;
};

TEST(CharStringFormat, Conversions)
{
    const FormatRow rows[] = {
        {"plain", [](CharString& s) { return s.sprintf("no conversions"); }, "no conversions"},
        {"signed", [](CharString& s) { return s.sprintf("%d|%i", -5, 17); }, "-5|17"},
        {"width", [](CharString& s) { return s.sprintf("[%5d]", 42); }, "[   42]"},
        {"left", [](CharString& s) { return s.sprintf("[%-5d]", 42); }, "[42   ]"},
        {"zeros after the sign", [](CharString& s) { return s.sprintf("[%05d]", -42); }, "[-0042]"},
        {"precision", [](CharString& s) { return s.sprintf("%.3d", 7); }, "007"},
        {"unsigned", [](CharString& s) { return s.sprintf("%u", 4294967295u); }, "4294967295"},
        {"int minimum", [](CharString& s) { return s.sprintf("%d", INT_MIN); }, "-2147483648"},
        {"hex", [](CharString& s) { return s.sprintf("%x %X", 255, 0xABCu); }, "ff ABC"},
        {"hex prefix", [](CharString& s) { return s.sprintf("%#x %#X %#x", 255, 255, 0); }, "0xff 0XFF 0"},
        {"long", [](CharString& s) { return s.sprintf("%lu %ld", 1UL << 40, -(1L << 40)); }, "1099511627776 -1099511627776"},
        {"64 bits", [](CharString& s) { return s.sprintf("%I64d %llx", -5LL, 0x1234567890ULL); }, "-5 1234567890"},
        {"short", [](CharString& s) { return s.sprintf("%hd %hu", 65537, 65535 + 3); }, "1 2"},
        {"string", [](CharString& s) { return s.sprintf("<%s>", "abc"); }, "<abc>"},
        {"null string", [](CharString& s) { return s.sprintf("%s", static_cast<const char*>(nullptr)); }, "(null)"},
        {"string precision", [](CharString& s) { return s.sprintf("%.2s", "abc"); }, "ab"},
        {"string width", [](CharString& s) { return s.sprintf("[%5s][%-4s]", "abc", "x"); }, "[  abc][x   ]"},
        {"char", [](CharString& s) { return s.sprintf("%c%c", 'o', 'k'); }, "ok"},
        {"wide", [](CharString& s) { return s.sprintf("%S %ls %C", u"wide", u"caf\u00E9", u'\u20AC'); }, "wide caf\xE9 \x80"},
        {"narrow by h", [](CharString& s) { return s.sprintf("%hS %hC", "narrow", 'n'); }, "narrow n"},
        {"percent", [](CharString& s) { return s.sprintf("100%%"); }, "100%"},
        {"unknown letter", [](CharString& s) { return s.sprintf("%z%f", 1.5); }, "zf"},
        {"pointer", [](CharString& s) { return s.sprintf("%p", reinterpret_cast<void*>(0xBEEF)); }, "000000000000BEEF"},
        {"dangling percent", [](CharString& s) { return s.sprintf("50%"); }, "50"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        CharString s("old");
        EXPECT_EQ(row.format(s), 1);
        EXPECT_STREQ(s, row.expected);
    }
}

TEST(CharStringFormat, WorkBufferBound)
{
    std::string big(3000, 'a');
    CharString s;
    ASSERT_EQ(s.sprintf("%s%s", big.c_str(), big.c_str()), 1);
    EXPECT_EQ(s.ByteLength(), CharString::kFormatLimit);
    EXPECT_EQ(std::string(s), big.substr(0, CharString::kFormatLimit));
    ASSERT_EQ(s.sprintf("%99999d|", 1), 1);
    EXPECT_EQ(s.ByteLength(), CharString::kFormatLimit);

    CharString keep("keep");
    EXPECT_EQ(keep.sprintf(nullptr), 0);
    EXPECT_STREQ(keep, "keep");
}

TEST(CharStringResources, LoadStringResource)
{
    static const std::string longText(300, 'L');
    static const StringTableEntry entries[] = {{56, "Are you sure"}, {57, ""}, {58, longText.c_str()}};
    HINSTANCE module = RegisterStringTable("CharStringTest", entries);

    CharString s("unchanged");
    EXPECT_EQ(s.LoadStringResource(module, 99), 0);
    EXPECT_EQ(s.LoadStringResource(module, 57), 0);
    EXPECT_STREQ(s, "unchanged");
    EXPECT_EQ(s.LoadStringResource(module, 56), 1);
    EXPECT_STREQ(s, "Are you sure");
    EXPECT_EQ(s.LoadStringResource(module, 58), 1);
    EXPECT_EQ(s.ByteLength(), 255u);
}

TEST(CharStringResources, MessageBoxes)
{
    std::vector<std::pair<std::string, std::string>> shown;
    qv::resources::SetMessageBoxLogger(
        [&](const std::string& caption, const std::string& text) { shown.emplace_back(caption, text); });

    // Nobody can see a box here: each is logged and answered with its default button.
    EXPECT_EQ(CharString("Disk full").MessageBoxA("Quorvex", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(CharString().MessageBoxA(static_cast<const char*>(nullptr), MB_OK), IDOK);
    EXPECT_EQ(CharString("Plain").MessageBoxA(MB_OK), IDOK);
    EXPECT_EQ(CharString("Delete the message").QuestionBox(), 1);

    qv::resources::SetMessageBoxLogger({});
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], std::make_pair(std::string("Quorvex"), std::string("Disk full")));
    EXPECT_EQ(shown[1], std::make_pair(std::string(), std::string()));
    EXPECT_EQ(shown[2], std::make_pair(std::string(), std::string("Plain")));
    EXPECT_EQ(shown[3], std::make_pair(std::string(), std::string("Delete the message?")));
}

} // namespace
