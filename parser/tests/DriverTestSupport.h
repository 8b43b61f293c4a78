#pragma once
// The fixture of the Message Driver's tests against a real mail store (SQLite through ODBC):
// each test gets a fresh database and installation folder, a host that records what the driver
// logs and shows, and functions that store fetched messages and read the rows back.

#include "interfaces/IUtility.h"
#include "interfaces/tests/RecordingUtility.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CMsg.h"
#include "mailstore/DBValue.h"
#include "mailstore/tests/TestDatabase.h"
#include "parser/tests/ParsedMail.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace driver_test {

using RecordingUtility = qv::test::RecordingUtility;

// One row of a query, its columns as texts.
using Row = std::vector<std::string>;

class DriverTest : public testing::Test {
protected:
    // The mail store's back end; SQLite unless a test asks for another.
    explicit DriverTest(qv::test::Backend backend = qv::test::Backend::Sqlite) : m_backend(backend) {}
    void SetUp() override;
    void TearDown() override;

    // Stores message text (LF or CR LF lines) as a fetcher does: a message file in the Incoming
    // folder and a Message row of user 1 in state 1. The row's ID.
    long AddMessage(const std::string& text, eMessageType type = eTypeFetched);
    // The driver's step, as the component runs it.
    void RunDriver();

    long State(long msgID);
    // Every row of a query, each column read as text.
    std::vector<Row> Rows(const char* sql, std::initializer_list<DBValue> values = {});
    // The single number of a query; -1 when it gives none.
    long Number(const char* sql, std::initializer_list<DBValue> values = {});
    // The header rows of a message, in order.
    std::vector<long> HeaderIDs(long msgID);
    // The parts of a header: type, subtype, encoding, contentid, contentlocation, parentHTMLfile,
    // data.
    std::vector<Row> Parts(long headerID);
    // The addresses of a header: kind, address, name, in order.
    std::vector<Row> Addresses(long headerID);
    // The messages in the Message table of a type.
    std::vector<long> MessagesOfType(eMessageType type);

    std::string InstallFolder() const;
    std::string BodyFolder() const { return InstallFolder() + "/Messages/Body"; }
    // The files in the Body folder.
    std::vector<std::string> BodyFiles() const;

    RecordingUtility m_host;
    const qv::test::Backend m_backend;
    std::unique_ptr<qv::test::TestDatabase> m_database;
    std::unique_ptr<CDBConnection> m_connection;
};

using qv::test::Crlf;

} // namespace driver_test
