#include "interfaces/Guids.h"
#include "platform/com/Com.h"

#include <gtest/gtest.h>

namespace {

// {53DD575D-687D-41D8-ADA6-D3886CFA8EB1}, the bytes in the order the text shows them.
constexpr GUID kSample{0x53dd575d, 0x687d, 0x41d8, {0xad, 0xa6, 0xd3, 0x88, 0x6c, 0xfa, 0x8e, 0xb1}};

TEST(GuidText, WritesBracedUpperCase)
{
    EXPECT_EQ(qv::com::ToString(kSample), "{53DD575D-687D-41D8-ADA6-D3886CFA8EB1}");
    EXPECT_EQ(qv::com::ToString(IID_IUnknown), "{00000000-0000-0000-C000-000000000046}");
    EXPECT_EQ(qv::com::ToString(IID_IClassFactory), "{00000001-0000-0000-C000-000000000046}");
    EXPECT_EQ(qv::com::ToString(GUID{0xFFFFFFFFu, 0xFFFF, 0xFFFF, {255, 255, 255, 255, 255, 255, 255, 255}}),
              "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}");
}

TEST(GuidText, StringFromGuid2NeedsRoomForTheTerminator)
{
    char text[40];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(StringFromGUID2(kSample, text, 39), 39);
    EXPECT_STREQ(text, "{53DD575D-687D-41D8-ADA6-D3886CFA8EB1}");
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(StringFromGUID2(kSample, text, 38), 0);
    EXPECT_EQ(text[0], 'x');
    EXPECT_EQ(StringFromGUID2(kSample, nullptr, 39), 0);
}

TEST(GuidText, ReadsEveryCase)
{
    struct Row {
        const char* text;
    } rows[] = {
        {"{53DD575D-687D-41D8-ADA6-D3886CFA8EB1}"},
        {"{53dd575d-687d-41d8-ada6-d3886cfa8eb1}"},
        {"{53dD575d-687D-41d8-AdA6-d3886CfA8eB1}"},
    };
    for (const auto& row : rows) {
        CLSID g{};
        EXPECT_EQ(CLSIDFromString(row.text, &g), S_OK) << row.text;
        EXPECT_EQ(g, kSample) << row.text;
        GUID h{};
        EXPECT_TRUE(qv::com::FromString(row.text, &h)) << row.text;
        EXPECT_EQ(h, kSample) << row.text;
    }
}

TEST(GuidText, RoundTripsTheSharedIdentifiers)
{
    for (const GUID& id : {CLSID_Utility, IID_IUtility, IID_IComponent, CLSID_Database, IID_IDatabase,
                           CLSID_PopFetcher, IID_IPopFetcher, IID_IPloverPull, GUID_NULL}) {
        std::string text = qv::com::ToString(id);
        CLSID back{};
        ASSERT_EQ(CLSIDFromString(text.c_str(), &back), S_OK) << text;
        EXPECT_EQ(back, id) << text;
    }
}

TEST(GuidText, BareFormOnlyThroughFromString)
{
    GUID g{};
    EXPECT_TRUE(qv::com::FromString("53DD575D-687D-41D8-ADA6-D3886CFA8EB1", &g));
    EXPECT_EQ(g, kSample);
    CLSID c = GUID_NULL;
    EXPECT_EQ(CLSIDFromString("53DD575D-687D-41D8-ADA6-D3886CFA8EB1", &c), E_INVALIDARG);
    EXPECT_EQ(c, GUID_NULL);
}

TEST(GuidText, RejectsMalformedTextAndLeavesTheTargetAlone)
{
    const char* rows[] = {
        "",
        "{}",
        "{53DD575D-687D-41D8-ADA6-D3886CFA8EB}",    // one digit short
        "{53DD575D-687D-41D8-ADA6-D3886CFA8EB12}",  // one digit too many
        "{53DD575D-687D-41D8-ADA6-D3886CFA8EB1",    // no closing brace
        "53DD575D-687D-41D8-ADA6-D3886CFA8EB1}",    // no opening brace
        "(53DD575D-687D-41D8-ADA6-D3886CFA8EB1)",   // wrong brackets
        "{53DD575D-687D-41D8-ADA6D3886CFA8EB1-}",   // dash in the wrong place
        "{53DD575D_687D_41D8_ADA6_D3886CFA8EB1}",   // no dashes
        "{53DD575G-687D-41D8-ADA6-D3886CFA8EB1}",   // not hex
        "{+3DD575D-687D-41D8-ADA6-D3886CFA8EB1}",   // a sign strtoul would take
        "{ 3DD575D-687D-41D8-ADA6-D3886CFA8EB1}",   // a space strtoul would take
        "{0x3DD575-687D-41D8-ADA6-D3886CFA8EB1}",   // a prefix strtoul would take
        " {53DD575D-687D-41D8-ADA6-D3886CFA8EB1}",  // leading space
        "{53DD575D-687D-41D8-ADA6-D3886CFA8EB1} ",  // trailing space
    };
    for (const char* text : rows) {
        CLSID g = kSample;
        EXPECT_EQ(CLSIDFromString(text, &g), E_INVALIDARG) << '"' << text << '"';
        EXPECT_EQ(g, kSample) << text;
        GUID h = kSample;
        EXPECT_FALSE(qv::com::FromString(text, &h)) << text;
        EXPECT_EQ(h, kSample) << text;
    }
    CLSID g{};
    EXPECT_EQ(CLSIDFromString(nullptr, &g), E_INVALIDARG);
    EXPECT_EQ(CLSIDFromString("{53DD575D-687D-41D8-ADA6-D3886CFA8EB1}", nullptr), E_INVALIDARG);
}

} // namespace
