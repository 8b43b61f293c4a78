#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const StringTableEntry kMain[] = {
    {56, "Are you sure you want to exit?"},
    {57, "Please confirm"},
};
const StringTableEntry kMore[] = {
    {58, "Added later"},
    {57, "Please confirm again"},
};
const StringTableEntry kOther[] = {
    {56, "Another module's text"},
};

TEST(StringTable, LoadsByModuleAndNumber)
{
    HINSTANCE main = RegisterStringTable("TestMain", kMain);
    HINSTANCE other = RegisterStringTable("TestOther", kOther);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main, other);
    EXPECT_EQ(FindStringTableModule("TestMain"), main);
    EXPECT_EQ(FindStringTableModule("TestMissing"), nullptr);

    char buf[64];
    EXPECT_EQ(LoadStringA(main, 56, buf, sizeof buf), 30);
    EXPECT_STREQ(buf, "Are you sure you want to exit?");
    EXPECT_EQ(LoadStringA(other, 56, buf, sizeof buf), 21);
    EXPECT_STREQ(buf, "Another module's text");
    EXPECT_EQ(LoadStringText(main, 57), "Please confirm");
}

TEST(StringTable, RegisteringAgainAddsToTheSameModule)
{
    HINSTANCE first = RegisterStringTable("TestMain", kMain);
    HINSTANCE again = RegisterStringTable("TestMain", kMore);
    EXPECT_EQ(first, again);
    EXPECT_EQ(LoadStringText(first, 56), "Are you sure you want to exit?");
    EXPECT_EQ(LoadStringText(first, 58), "Added later");
    EXPECT_EQ(LoadStringText(first, 57), "Please confirm again");
}

TEST(StringTable, TruncatesAndReportsMissingStrings)
{
    HINSTANCE main = RegisterStringTable("TestMain", kMain);
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(LoadStringA(main, 57, buf, 5), 4);
    EXPECT_STREQ(buf, "Plea");
    EXPECT_EQ(buf[5], 'x'); // nothing written past size

    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(LoadStringA(main, 999, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(LoadStringA(nullptr, 56, buf, sizeof buf), 0);
    EXPECT_EQ(LoadStringA(reinterpret_cast<HINSTANCE>(buf), 56, buf, sizeof buf), 0); // not a module
    EXPECT_EQ(LoadStringA(main, 56, buf, 0), 0);
    EXPECT_EQ(LoadStringA(main, 56, nullptr, 8), 0);
    EXPECT_EQ(LoadStringText(main, 999), "");
}

} // namespace
