// Messages made by real producers (Python's email package, mpack; fixtures/make_fixtures.py)
// decode to the same parts, bytes, names, addresses and dates as Python's email parser reads
// them (fixtures/NAME.json, written by fixtures/python_view.py). Header texts are compared as
// UTF-8, the encoding they are stored in; ISO-2022-JP text parts after the conversion to
// Shift-JIS.

#include "charstring/CharString.h"
#include "charstring/DLinkedList.h"
#include "parser/CAddress.h"
#include "parser/CContentInfo.h"
#include "parser/CDateTime.h"
#include "parser/CHeader.h"
#include "parser/CMessage.h"
#include "parser/CMessageContent.h"
#include "parser/tests/ParserTestSupport.h"
#include "platform/testsupport/TestSupport.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using parser_test::Feed;
using parser_test::Str;

namespace {

std::string FixtureDir()
{
    return qv::test::SourceDir() + "/parser/tests/fixtures";
}

std::string Bytes(const QJsonValue& base64)
{
    QByteArray bytes = QByteArray::fromBase64(base64.toString().toLatin1());
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void CompareAddresses(const QJsonArray& expected, DLinkedList* list, const char* field)
{
    SCOPED_TRACE(field);
    unsigned long count = list ? list->GetCount() : 0;
    ASSERT_EQ(count, static_cast<unsigned long>(expected.size()));
    for (unsigned long i = 0; i < count; ++i) {
        QJsonObject want = expected[static_cast<int>(i)].toObject();
        auto* address = static_cast<CAddress*>(list->GetAtIndex(i));
        if (want.contains("group")) {
            auto* group = dynamic_cast<CGroup*>(address);
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(Str(group->GetAddressName()), Bytes(want["group"]));
            unsigned long members = group->GetGroupAddresses() ? group->GetGroupAddresses()->GetCount() : 0;
            EXPECT_EQ(members, static_cast<unsigned long>(want["members"].toInt()));
            continue;
        }
        auto* mailbox = dynamic_cast<CInternetAddress*>(address);
        ASSERT_NE(mailbox, nullptr);
        EXPECT_EQ(Str(mailbox->GetAddressAddress()), want["address"].toString().toStdString());
        EXPECT_EQ(Str(mailbox->GetAddressName()), want["name"].isNull() ? "<null>" : Bytes(want["name"]));
    }
}

void CompareMessage(const QJsonObject& expected, const CMessage& message);

void CompareBody(const QJsonObject& expected, const CContent* content)
{
    ASSERT_NE(content, nullptr);
    const CContentInfo* info = content->GetContentInfo();
    std::string type = expected["type"].toString().toStdString() + "/" + expected["subtype"].toString().toStdString();
    SCOPED_TRACE(type);
    EXPECT_EQ(Lower(Str(info->GetTypeText()) + "/" + Str(info->GetSubTypeText())), type);
    if (expected.contains("filename")) {
        CharString* name = info->GetDispositionParam(CParameter::eFilename);
        EXPECT_EQ(Str(name ? name : info->GetTypeParam(CParameter::eName)), expected["filename"].toString().toStdString());
    }
    if (expected.contains("data")) {
        EXPECT_EQ(parser_test::DataOf(content), Bytes(expected["data"]));
    }
    if (expected.contains("parts")) {
        QJsonArray parts = expected["parts"].toArray();
        ASSERT_EQ(parser_test::PartCount(content), static_cast<unsigned long>(parts.size()));
        for (int i = 0; i < parts.size(); ++i)
            CompareBody(parts[i].toObject(), parser_test::PartAt(content, static_cast<unsigned long>(i)));
    }
    if (expected.contains("message")) {
        auto* embedded = dynamic_cast<const CMessageContent*>(content);
        ASSERT_TRUE(embedded && embedded->GetEmbeddedMessage());
        CompareMessage(expected["message"].toObject(), *embedded->GetEmbeddedMessage());
    }
}

void CompareMessage(const QJsonObject& expected, const CMessage& message)
{
    const CHeader& header = *message.GetMessageHeader();
    EXPECT_EQ(Str(header.GetHeaderSubject()), expected["subject"].isNull() ? "<null>" : Bytes(expected["subject"]));
    CompareAddresses(expected["from"].toArray(), header.GetHeaderFrom(), "from");
    CompareAddresses(expected["to"].toArray(), header.GetHeaderTo(), "to");
    if (expected["date"].isNull()) {
        EXPECT_EQ(header.GetHeaderDateTime(), nullptr);
    } else {
        ASSERT_NE(header.GetHeaderDateTime(), nullptr);
        EXPECT_EQ(header.GetHeaderDateTime()->_mktime(), static_cast<time_t>(expected["date"].toInteger()));
    }
    CompareBody(expected["body"].toObject(), message.GetMessageContent());
}

TEST(Fixtures, DecodeAsPythonsEmailParserReadsThem)
{
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FixtureDir())) {
        if (entry.path().extension() != ".json")
            continue;
        std::string base = entry.path().string();
        base.resize(base.size() - 5);
        std::string json = qv::test::ReadFile(base + ".json");
        QJsonObject expected = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
        ASSERT_FALSE(expected.isEmpty()) << base;
        std::string text = qv::test::ReadFile(base + ".eml");
        for (Feed feed : parser_test::kFeeds) {
            SCOPED_TRACE(entry.path().filename().string() + ", " + parser_test::FeedName(feed));
            auto message = parser_test::ParseText(text, feed);
            CompareMessage(expected, *message);
        }
        ++compared;
    }
    EXPECT_GE(compared, 9); // the fixtures listed in make_fixtures.py
}

} // namespace
