// CEMailContent, CEMailContentParameter and their cursors: round trips, parameters as the
// parser stores them and the PrintWorker reads them, updates of one row, whole texts.
#include "StoreTest.h"

#include "mailstore/CDBEMailContentIDIterator.h"
#include "mailstore/CDBEMailContentParameterIterator.h"
#include "mailstore/CEMailHeader.h"
#include "mailstore/CMsg.h"

namespace storetest {
namespace {

class ContentTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            m_hdrID = CreateHeader();
    }

    long StorePart(const char* path)
    {
        CEMailContent part(m_hdrID, 0);
        part.SetData(path);
        EXPECT_TRUE(part.DBCreate(&Conn()));
        return part.GetID();
    }

    std::vector<long> PartsOf(long hdrID)
    {
        std::vector<long> ids;
        CDBEMailContentIDIterator cursor(&Conn(), hdrID);
        long id = -1;
        while (cursor.Next(id))
            ids.push_back(id);
        return ids;
    }

    long m_hdrID = 0;
};

TEST_P(ContentTest, EveryColumnSurvivesTheRoundTrip)
{
    const std::string path = PathOfLength(1000);
    CharString type("text"), subtype("html"), id("<part'1|@example.org>"), location("pics/a b|c.gif"),
        base("http://example.org/'x'/"), parent(PathOfLength(600).c_str()), description(kAwkwardText.c_str());
    CEMailContent part(m_hdrID, 0);
    part.SetType(&type);
    part.SetSubtype(&subtype);
    part.SetEncoding("QuotedPrintable");
    part.SetContentid(&id);
    part.SetLocation(&location);
    part.SetBase(&base);
    part.SetParentHTMLFile(&parent);
    part.SetDescription(&description);
    part.SetData(path.c_str());
    ASSERT_TRUE(part.DBCreate(nullptr));
    EXPECT_EQ(part.DBCreate(&Conn()), 0);

    CEMailContent read;
    ASSERT_TRUE(read.DBGet(m_hdrID, part.GetID(), &Conn()));
    EXPECT_STREQ(read.GetType()->GetSafeBufferPtr(), "text");
    EXPECT_STREQ(read.GetSubtype()->GetSafeBufferPtr(), "html");
    EXPECT_STREQ(read.GetEncoding()->GetSafeBufferPtr(), "QuotedPrintable");
    EXPECT_STREQ(read.GetContentid()->GetSafeBufferPtr(), "<part'1|@example.org>");
    EXPECT_STREQ(read.GetLocation()->GetSafeBufferPtr(), "pics/a b|c.gif");
    EXPECT_STREQ(read.GetBase()->GetSafeBufferPtr(), "http://example.org/'x'/");
    EXPECT_EQ(std::string(read.GetParentHTMLFile()->GetSafeBufferPtr()), PathOfLength(600));
    EXPECT_EQ(std::string(read.GetDescription()->GetSafeBufferPtr()), kAwkwardText);
    EXPECT_EQ(read.GetDataCStr(), path);
    EXPECT_STREQ(read.GetDigest()->GetSafeBufferPtr(), "");
    EXPECT_EQ(CEMailContent(m_hdrID + 1, part.GetID()).DBGet(&Conn()), 0); // another header's ID

    CEMailContent byColumn(0, part.GetID());
    EXPECT_STREQ(byColumn.DBGetContentid(&Conn())->GetSafeBufferPtr(), "<part'1|@example.org>");
    EXPECT_STREQ(byColumn.DBGetLocation(&Conn())->GetSafeBufferPtr(), "pics/a b|c.gif");
    EXPECT_EQ(byColumn.DBGetHdrID(&Conn()), m_hdrID);
    EXPECT_TRUE(DatabaseErrors().empty());
}

TEST_P(ContentTest, TextsSetFromCharPointersAreKeptWhole)
{
    const std::string path(300, 'p');
    CEMailContent part(m_hdrID, 0);
    part.SetData(path.c_str());
    part.SetEncoding(std::string(300, 'e').c_str());
    part.SetData("second");
    part.SetEncoding("Binary");
    EXPECT_STREQ(part.GetDataCStr(), "second");
    part.SetData(path.c_str());
    EXPECT_EQ(part.GetDataCStr(), path);
    part.SetSubtype(nullptr);
    EXPECT_STREQ(part.GetSubtype()->GetSafeBufferPtr(), "");
    part.SetSubtype(eMIMEHtml);
    EXPECT_STREQ(part.GetSubtype()->GetSafeBufferPtr(), "Html");
}

TEST_P(ContentTest, ParametersAreRowsOfTheirOwn)
{
    const long partID = StorePart("/b/~DB1.txt");
    CEMailContent part(m_hdrID, partID);
    CharString filename("report 'May'|final.txt"), size("1234");
    ASSERT_TRUE(part.DBCreateDisposition(eAttributeFilename, &filename, &Conn()));
    const long filenameID = part.GetDisposition()->GetID();
    ASSERT_TRUE(part.DBCreateDisposition(eAttributeSize, &size, &Conn()));
    EXPECT_NE(part.GetDisposition()->GetID(), filenameID);
    const char* contentType[] = {"iso-8859-1", "report.txt", "b|1"};
    const enumAttribute attributes[] = {eAttributeCharset, eAttributeName, eAttributeBoundary};
    for (int i = 0; i < 3; ++i) {
        CharString value(contentType[i]);
        ASSERT_TRUE(part.DBCreateParameter(attributes[i], &value, &Conn()));
    }
    const char* byList = "SELECT COUNT(*) FROM EMailContentParameter WHERE contentID = ? AND parameterType = ?";
    EXPECT_EQ(Number(byList, {partID, eListDisposition}), 2);
    EXPECT_EQ(Number(byList, {partID, eListContentType}), 3);

    // The PrintWorker's walk: type, attribute and value of each parameter, in stored order.
    std::vector<std::string> walked;
    CDBEMailContentParameterIterator cursor(&Conn(), partID);
    long id = 0;
    while (cursor.Next(id)) {
        CEMailContentParameter parameter(0, id);
        walked.push_back(std::to_string(parameter.DBGetParameterType(&Conn())) + "/" +
                         std::to_string(parameter.DBGetAttributeType(&Conn())) + "/" +
                         parameter.DBGetValueCStr(&Conn()));
        EXPECT_EQ(parameter.DBGetContentID(&Conn()), partID);
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"1/17/report 'May'|final.txt", "1/7/1234", "0/16/iso-8859-1",
                                                 "0/9/report.txt", "0/15/b|1"}));
}

TEST_P(ContentTest, UpdatesChangeOnlyTheirRow)
{
    const long partID = StorePart("/b/one");
    const long otherID = StorePart("/b/two");
    CEMailContent part(m_hdrID, partID);
    CharString a("a"), b("b");
    ASSERT_TRUE(part.DBCreateParameter(eAttributeCharset, &a, &Conn()));
    const long first = part.GetParameter()->GetID();
    ASSERT_TRUE(part.DBCreateParameter(eAttributeName, &b, &Conn()));

    CharString changed("utf-8");
    ASSERT_TRUE(part.DBUpdateParameter(first, eAttributeCharset, &changed, &Conn()));
    EXPECT_EQ(Text("SELECT data FROM EMailContentParameter WHERE ID = ?", {first}), "utf-8");
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailContentParameter WHERE data = 'b'"), 1);

    // The single-column writers of a parameter write their column.
    CEMailContentParameter parameter(partID, first);
    ASSERT_TRUE(parameter.DBUpdateAttribute(eAttributeFilename, &Conn()));
    ASSERT_TRUE(parameter.DBUpdateParameterType(eListDisposition, &Conn()));
    ASSERT_TRUE(parameter.DBUpdateContentID(otherID, &Conn()));
    ASSERT_TRUE(parameter.DBUpdateValue("x|'y", &Conn()));
    CEMailContentParameter reread(0, first);
    EXPECT_EQ(reread.DBGetAttributeType(&Conn()), eAttributeFilename);
    EXPECT_EQ(reread.DBGetParameterType(&Conn()), eListDisposition);
    EXPECT_EQ(reread.DBGetContentID(&Conn()), otherID);
    EXPECT_STREQ(reread.DBGetValueCStr(&Conn()), "x|'y");
    EXPECT_EQ(CEMailContentParameter(partID, 0).DBUpdateValue("z", &Conn()), 0); // no ID

    // The part's own full update and a one-column writer.
    CharString type("image"), subtype("gif");
    part.SetType(&type);
    part.SetSubtype(&subtype);
    ASSERT_TRUE(part.DBUpdate(&Conn()));
    ASSERT_TRUE(part.DBUpdateDescription(&a, &Conn()));
    CEMailContent read;
    ASSERT_TRUE(read.DBGet(m_hdrID, partID, &Conn()));
    EXPECT_STREQ(read.GetType()->GetSafeBufferPtr(), "image");
    EXPECT_STREQ(read.GetSubtype()->GetSafeBufferPtr(), "gif");
    EXPECT_STREQ(read.GetDescription()->GetSafeBufferPtr(), "a");
    EXPECT_STREQ(read.GetDataCStr(), "/b/one");
    EXPECT_STREQ(CEMailContent(0, otherID).DBGetType(&Conn())->GetSafeBufferPtr(), "");
}

TEST_P(ContentTest, ACursorWalksTheHeadersPartsAndADeleteTakesTheirParameters)
{
    EXPECT_TRUE(PartsOf(m_hdrID).empty());
    const long first = StorePart("/b/1");
    const long second = StorePart("/b/2");
    EXPECT_EQ(PartsOf(m_hdrID), (std::vector<long>{first, second}));
    CEMailContent counter;
    EXPECT_EQ(counter.DBGetContentCount(m_hdrID, &Conn()), 2);

    CEMailContent part(m_hdrID, first);
    CharString value("v");
    ASSERT_TRUE(part.DBCreateParameter(eAttributeCharset, &value, &Conn()));
    ASSERT_TRUE(part.DBDelete(&Conn()));
    EXPECT_EQ(PartsOf(m_hdrID), (std::vector<long>{second}));
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailContentParameter"), 0);
    EXPECT_EQ(CEMailContent().DBDelete(&Conn()), 0);
}

TEST_P(ContentTest, TooLongValuesAreRefusedAndExactFitsStored)
{
    CEMailContent fits(m_hdrID, 0);
    CharString subtype(std::string(255, 's').c_str());
    fits.SetSubtype(&subtype);
    fits.SetData(PathOfLength(4096).c_str());
    ASSERT_TRUE(fits.DBCreate(&Conn()));

    CEMailContent tooLong(m_hdrID, 0);
    CharString longer(std::string(256, 's').c_str());
    tooLong.SetSubtype(&longer);
    EXPECT_EQ(tooLong.DBCreate(&Conn()), 0);
    EXPECT_EQ(fits.DBUpdateSubtype(&longer, &Conn()), 0);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailContent"), 1);
    EXPECT_EQ(Text("SELECT subtype FROM EMailContent WHERE ID = ?", {fits.GetID()}), std::string(255, 's'));
    EXPECT_EQ(DatabaseErrors().size(), 2u);
}

QV_INSTANTIATE_STORE_TEST(ContentTest);

} // namespace
} // namespace storetest
