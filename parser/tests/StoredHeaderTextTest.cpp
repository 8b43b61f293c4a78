// Header texts as the store keeps them: every subject, display name, group name and part name
// in UTF-8 whatever charset the message used, addresses that survive bad pieces beside them, and
// part names given as RFC 2231 parameters, through the driver's step into a real mail store
// (SQLite through ODBC; the main road test stores such mail on PostgreSQL too).

#include "parser/tests/DriverTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace driver_test {
namespace {

struct StoredHeaderRow {
    const char* label;
    std::string fields;           // header fields (LF line ends); a body line is added
    std::string subject;          // EMailHeader.subject
    std::vector<Row> addresses;   // kind, address, name
    std::vector<Row> parameters;  // list type, attribute, value of the stored part
    std::string extension;        // of the stored part file
};

const std::string kOctetStream = "MIME-Version: 1.0\nContent-Transfer-Encoding: base64\n";

const StoredHeaderRow kRows[] = {
    {"UTF-8 encoded words",
     "From: =?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?= <jm@example.de>\n"
     "To: =?utf-8?B?5bGx55Sw5aSq6YOO?= <taro@example.jp>\n"
     "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_K=C3=B6ln?=\n",
     "Grüße aus Köln",
     {{"2", "jm@example.de", "Jürgen Müller"}, {"5", "taro@example.jp", "山田太郎"}}, {}, ".txt"},
    {"windows-1252 encoded words",
     "From: =?windows-1252?Q?Ren=E9e_=93R=94?= <renee@example.fr>\n"
     "Subject: =?windows-1252?Q?=80_50_f=FCr_caf=E9?=\n",
     "€ 50 für café", {{"2", "renee@example.fr", "Renée “R”"}}, {}, ".txt"},
    {"ISO-8859-1 encoded words, one inside a quoted display name",
     "From: \"=?ISO-8859-1?Q?Fran=E7ois?= Dupont\" <fd@example.fr>\n"
     "Subject: =?iso-8859-1?q?R=E9union?= du lundi\n",
     "Réunion du lundi", {{"2", "fd@example.fr", "François Dupont"}}, {}, ".txt"},
    {"ISO-2022-JP encoded words",
     "From: =?ISO-2022-JP?B?GyRCOzNFRBsoQg==?= <yamada@example.jp>\n"
     "Subject: =?ISO-2022-JP?B?GyRCQEE1YT1xGyhC?= 2023\n",
     "請求書 2023", {{"2", "yamada@example.jp", "山田"}}, {}, ".txt"},
    {"adjacent encoded words join, also a character split between two",
     "From: a@example.com\n"
     "Subject: =?UTF-8?B?R3LD?=\n =?UTF-8?B?vMOfZQ==?= =?ISO-8859-1?Q?_=E0?= tous\n",
     "Grüße à tous", {{"2", "a@example.com", ""}}, {}, ".txt"},
    {"an encoded word that cannot be decoded keeps its whole form",
     "From: =?x-no-such-charset?Q?Bj=F6rn?= <b@example.se>\n"
     "Subject: Hello =?x-no-such-charset?Q?w=F6rld?=\n",
     "Hello =?x-no-such-charset?Q?w=F6rld?=",
     {{"2", "b@example.se", "=?x-no-such-charset?Q?Bj=F6rn?="}}, {}, ".txt"},
    {"RFC 2231 file name with a charset",
     "From: a@example.com\nSubject: CV\n" + kOctetStream +
         "Content-Type: application/octet-stream\n"
         "Content-Disposition: attachment; filename*=UTF-8''r%C3%A9sum%C3%A9.pdf\n",
     "CV", {{"2", "a@example.com", ""}}, {{"1", "17", "résumé.pdf"}}, ".pdf"},
    {"RFC 2231 continuations, the extended form winning over the plain one",
     "From: a@example.com\nSubject: Invoice\n" + kOctetStream +
         "Content-Type: application/octet-stream; name=\"fallback.bin\";\n"
         " name*0*=UTF-8''Rechnung%20f%C3%BCr;\n name*1*=%20M%C3%A4rz;\n name*2=\".pdf\"\n",
     "Invoice", {{"2", "a@example.com", ""}}, {{"0", "9", "Rechnung für März.pdf"}}, ".pdf"},
    {"a raw UTF-8 file name cut in the middle of a character",
     "From: a@example.com\nSubject: Picture\n" + kOctetStream +
         "Content-Type: application/octet-stream\nContent-Disposition: attachment; filename=\"\xD0\x9A\xD0\xB0\xD1\x80"
         "\xD1\x82\xD0\xB8\xD0\xBD\xD0\xBA\xD0\xB0 \xD1\x87\xD1\"\n",
     "Picture", {{"2", "a@example.com", ""}}, {{"1", "17", "Картинка чÑ"}}, ""},
    {"a part of a type without a subtype keeps its name",
     "From: a@example.com\nSubject: Report\n" + kOctetStream + "Content-Type: BINARY; name=\"report.pdf\"\n",
     "Report", {{"2", "a@example.com", ""}}, {{"0", "9", "report.pdf"}}, ".pdf"},
    {"empty quoted display names cost no address",
     "From: \"\" <a@example.com>\nTo: \"\" <b@example.com>, \"Bob\" <bob@example.com>\n"
     "Cc: Carol <carol@example.com>, \"\" <c@example.com>\nSubject: Empty names\n",
     "Empty names",
     {{"2", "a@example.com", ""},
      {"5", "b@example.com", ""},
      {"5", "bob@example.com", "Bob"},
      {"6", "carol@example.com", "Carol"},
      {"6", "c@example.com", ""}},
     {}, ".txt"},
    {"an empty group and a named group keep their names",
     "From: a@example.com\nTo: Undisclosed recipients:;\n"
     "Cc: =?UTF-8?Q?=C3=89quipe?=: x@example.com, \"Y\" <y@example.com>;, z@example.com\nSubject: Groups\n",
     "Groups",
     {{"2", "a@example.com", ""},
      {"5", "", "Undisclosed recipients"},
      {"6", "x@example.com", ""},
      {"6", "y@example.com", "Y"},
      {"6", "", "Équipe"},
      {"6", "z@example.com", ""}},
     {}, ".txt"},
    {"a bounce's sender: a name with an empty address",
     "From: MAILER DAEMON <>\nTo: a@example.com\nSubject: Undeliverable\n", "Undeliverable",
     {{"2", "", "MAILER DAEMON"}, {"5", "a@example.com", ""}}, {}, ".txt"},
    {"a route address keeps the address mail goes to",
     "From: a@example.com\nTo: Relayed <@relay1.example,@relay2.example:user@origin.example>\nSubject: Route\n",
     "Route", {{"2", "a@example.com", ""}, {"5", "user@origin.example", "Relayed"}}, {}, ".txt"},
};

using StoredHeaderText = DriverTest;

TEST_F(StoredHeaderText, RowsAndPartFilesHoldUtf8)
{
    for (const StoredHeaderRow& row : kRows) {
        SCOPED_TRACE(row.label);
        const long id = AddMessage(row.fields + "\nYmFzZTY0IG9yIHRleHQ=\n");
        RunDriver();
        ASSERT_EQ(State(id), eStateParsed);
        const std::vector<long> headers = HeaderIDs(id);
        ASSERT_EQ(headers.size(), 1u);
        EXPECT_EQ(Rows("SELECT subject FROM EMailHeader WHERE ID = ?", {headers[0]}), (std::vector<Row>{{row.subject}}));
        EXPECT_EQ(Addresses(headers[0]), row.addresses);
        EXPECT_EQ(Rows("SELECT p.parameterType, p.attributeType, p.data FROM EMailContentParameter p "
                       "JOIN EMailContent c ON c.ID = p.contentID WHERE c.hdrID = ? ORDER BY p.ID",
                       {headers[0]}),
                  row.parameters);
        const std::vector<Row> parts = Parts(headers[0]);
        ASSERT_EQ(parts.size(), 1u);
        const std::filesystem::path file = parts[0][6];
        EXPECT_EQ(file.extension().string(), row.extension);
        EXPECT_TRUE(file.filename().string().starts_with("~DB")) << file;
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
    }
}

} // namespace
} // namespace driver_test
