#pragma once
// The fixture of the mail-store tests that run against a real database: each test gets a fresh
// database of the back end it is instantiated for (TestDatabase) and a connection to it.
// The same test sources build two programs: mailstore_tests on SQLite ("unit") and
// mailstore_pg_tests on PostgreSQL ("integration"); StoreBackends() says which.

#include "TestDatabase.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CMsg.h"
#include "mailstore/DBValue.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace storetest {

// The back ends this test program runs its store tests on.
std::vector<qv::test::Backend> StoreBackends();
std::string BackendParamName(const testing::TestParamInfo<qv::test::Backend>& info);

class StoreTest : public testing::TestWithParam<qv::test::Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    CDBConnection& Conn() { return *m_connection; }
    // The single number a query gives (a COUNT, a MAX); -1 when it gives none.
    long Number(const char* sql, std::initializer_list<DBValue> values = {});
    // The single text a query gives; "<none>" when it gives none.
    std::string Text(const char* sql, std::initializer_list<DBValue> values = {});
    // A new Message row (user 1, fetched, state 1) with the path; its ID, 0 when it failed.
    long CreateMessage(const std::string& path, eMessageType type = eTypeFetched, eMessageState state = eStateNew);
    // A new message with an empty header row; the header's ID, 0 when it failed.
    long CreateHeader();

    // A message stored the way the parser stores one: the Message row (state 2), a header with
    // the subject, a From address (when withFrom) and two To addresses, and one part with a
    // Content-Type and a Content-Disposition parameter. ASSERTs inside; check HasFatalFailure.
    struct StoredMessage {
        long msgID = 0;
        long headerID = 0;
        long contentID = 0;
    };
    StoredMessage StoreParsedMessage(const std::string& path, const std::string& subject, bool withFrom = true);
    // The rows of every table that hang on the stored message (the message, its headers, the
    // addresses, links and parts of its header, the parameters of its part), found by their
    // keys, so rows left without their parent count too.
    long RowsOfMessage(const StoredMessage& stored);

    // The lines of the shared log that name the source "Database" at the level "Error".
    std::vector<std::string> DatabaseErrors() const;

    std::unique_ptr<qv::test::TestDatabase> m_database;
    std::unique_ptr<CDBConnection> m_connection;
};

// Texts that break SQL built from text: quotes, a bar, double quotes, backslashes, bytes of
// the upper half (Windows-1252 and a Shift-JIS pair).
inline const std::string kAwkwardText = "O'Neil's |quoted| \"text\" \\ back\\slash '' -- ; \xe9\xe8\xfc \x82\xa0 end";

// A path of exactly n bytes under /tmp with awkward characters in its name.
std::string PathOfLength(std::size_t n);

} // namespace storetest

#define QV_INSTANTIATE_STORE_TEST(Fixture)                                                                    \
    INSTANTIATE_TEST_SUITE_P(Store, Fixture, testing::ValuesIn(storetest::StoreBackends()),                  \
                             storetest::BackendParamName)
