// ByteBuffer and BufferString: the NUL after the data, appending, truncating and comparing.

#include "webmail/BufferString.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(ByteBufferTest, KeepsTheBytesWithANulAfterThem)
{
    ByteBuffer buffer;
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_TRUE(buffer.Append("", 0));
    EXPECT_EQ(buffer.Length(), 0);
    ASSERT_TRUE(buffer.Append("abc", 3));
    ASSERT_TRUE(buffer.Append("de\0f", 4));
    EXPECT_EQ(buffer.View(), std::string_view("abcde\0f", 7));
    EXPECT_EQ(buffer.Data()[7], '\0');
    ASSERT_TRUE(buffer.Append(buffer.Data(), 3)); // its own bytes
    EXPECT_EQ(buffer.View(), std::string_view("abcde\0fabc", 10));

    std::string big(100000, 'x');
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(buffer.Append(big.data(), static_cast<int>(big.size())));
    EXPECT_EQ(buffer.Length(), 10 + 50 * 100000);

    EXPECT_FALSE(buffer.Append("x", -1));
    EXPECT_FALSE(buffer.Append("x", INT_MAX - 5));
    EXPECT_EQ(buffer.Length(), 10 + 50 * 100000);
    EXPECT_FALSE(buffer.Assign("x", -1));
    EXPECT_EQ(buffer.Length(), 0);

    ByteBuffer copy;
    ASSERT_TRUE(copy.Assign("hello", 5));
    ByteBuffer other = copy;
    EXPECT_EQ(other.View(), "hello");
}

TEST(ByteBufferTest, TruncateShortensOnlyBelowTheLength)
{
    ByteBuffer buffer;
    ASSERT_TRUE(buffer.Assign("hello", 5));
    EXPECT_TRUE(buffer.Truncate(5));
    EXPECT_TRUE(buffer.Truncate(9));
    EXPECT_EQ(buffer.View(), "hello");
    EXPECT_TRUE(buffer.Truncate(2));
    EXPECT_EQ(buffer.View(), "he");
    EXPECT_EQ(buffer.Data()[2], '\0');
    EXPECT_TRUE(buffer.Truncate(0));
    EXPECT_EQ(buffer.Length(), 0);
    EXPECT_NE(buffer.Data(), nullptr);
}

TEST(BufferStringTest, ComparesWithAndWithoutCase)
{
    BufferString text("Yahoo! Mail");
    EXPECT_TRUE(text.Equals("Yahoo! Mail"));
    EXPECT_FALSE(text.Equals("yahoo! mail"));
    EXPECT_TRUE(text.EqualsNoCase("YAHOO! MAIL"));
    EXPECT_FALSE(text.EqualsNoCase(nullptr));
    EXPECT_TRUE(text.StartsWith("Yahoo", 5));
    EXPECT_TRUE(text.StartsWithNoCase("yAHOO", 5));
    EXPECT_FALSE(text.StartsWith("Yahoo", 0));
    EXPECT_FALSE(text.StartsWith(nullptr, 3));
    EXPECT_FALSE(text.StartsWith("Yahoo! Mail and more", 20));
    BufferString empty;
    EXPECT_STREQ(empty.c_str(), "");
    EXPECT_TRUE(empty.IsEmpty());
    empty += "a";
    empty += nullptr;
    EXPECT_EQ(empty.Str(), "a");
    ASSERT_TRUE(empty.AssignText(nullptr));
    EXPECT_TRUE(empty.IsEmpty());
}

} // namespace
