// Several messages stored in one transaction, on the back end this program was built for
// (SQLite in mime_reader_tests, PostgreSQL in mime_reader_pg_tests: one back end per process).

#include "parser/tests/DriverTestSupport.h"

#include <gtest/gtest.h>

#include <string>

#ifndef QV_DRIVER_TEST_BACKEND
#define QV_DRIVER_TEST_BACKEND Sqlite
#endif

namespace driver_test {
namespace {

class StoreGroup : public DriverTest {
protected:
    StoreGroup() : DriverTest(qv::test::Backend::QV_DRIVER_TEST_BACKEND) {}
};

// Messages stored in one transaction keep apart: one whose own rows are refused half-way leaves
// none of them, and the others keep all of theirs, with no parse counted as one the relay died
// in.
TEST_F(StoreGroup, AMessageRefusedHalfWayLeavesNoRowAndTheOthersAllOfTheirs)
{
    const long first = AddMessage("From: a@example.com\nTo: b@example.com\nSubject: One\n\none\n");
    const long refused = AddMessage("From: a@example.com\nSubject: Half\nMIME-Version: 1.0\n"
                                    "Content-Type: multipart/mixed; boundary=m\n\n--m\nContent-Type: text/plain\n\n"
                                    "first\n--m\nContent-Type: application/" + std::string(300, 'x') +
                                    "\n\nsecond\n--m--\n");
    const long last = AddMessage("From: c@example.com\nSubject: Three\n\nthree\n");
    RunDriver();

    EXPECT_EQ(State(refused), eStateProcessed);
    EXPECT_TRUE(HeaderIDs(refused).empty());
    for (long id : {first, last}) {
        EXPECT_EQ(State(id), eStateParsed);
        ASSERT_EQ(HeaderIDs(id).size(), 1u);
        EXPECT_EQ(Parts(HeaderIDs(id)[0]).size(), 1u);
    }
    EXPECT_EQ(Addresses(HeaderIDs(first)[0]).size(), 2u);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailAddress"), 3) << "none of the refused message's";
    EXPECT_EQ(Number("SELECT COUNT(*) FROM EMailContent"), 2);
    EXPECT_EQ(BodyFiles().size(), 2u);
    EXPECT_EQ(Number("SELECT MAX(MessageDateTime) FROM Message WHERE state = 2"), 0);
}

} // namespace
} // namespace driver_test
