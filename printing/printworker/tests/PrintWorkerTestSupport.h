#pragma once
// The fixture of the PrintWorker's tests against a real mail store (SQLite through ODBC): each
// test gets a fresh database and installation folder, mail stored by the real MIME parser and
// put in state 3 (chosen for printing), and a host that records what the PrintWorker logs and
// shows.

#include "interfaces/IUtility.h"
#include "interfaces/tests/RecordingUtility.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/tests/TestDatabase.h"
#include "parser/tests/ParsedMail.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pw_test {

// Answers that a mail transaction is running, as the host does while it runs the component.
class RecordingUtility final : public qv::test::RecordingUtility {
public:
    RecordingUtility() { transactionRunning = 1; }
};

// A stored part as the PrintWorker reads it.
struct StoredPart {
    std::string type, subtype, contentID, location, data;
};

class StoredMailTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores message text (LF lines) as a fetcher does, has the MIME parser store it, and puts
    // it in state 3. The message's ID.
    long StoreMail(const std::string& text);
    long State(long msgID);
    // The parts of every header of the message, in stored order.
    std::vector<StoredPart> Parts(long msgID);
    // The first part of that type/subtype (lower case).
    StoredPart PartOfType(long msgID, const std::string& mediaType);

    std::string InstallFolder() const;
    // Prints into a new folder of PDF files (QUORVEX_PRINT_TO_PDF) instead of a printer; the
    // folder.
    std::string PrintIntoPdfFolder();

    RecordingUtility m_host;
    std::unique_ptr<qv::test::TestDatabase> m_database;
    std::unique_ptr<CDBConnection> m_connection;
};

using qv::test::Crlf;
// Base64 in lines of 76 characters.
std::string Base64(const std::string& bytes);
// A PDF document with one line of text, made by the printing layer (no printer is used).
std::string MakePdf(const std::string& text);
// A PNG picture of the given size in one colour.
std::string MakePng(int width, int height);

} // namespace pw_test

namespace pw_test {

// UTF-8 text in ISO-2022-JP, as Japanese mail carries it.
std::string ToIso2022Jp(const std::string& utf8);

// Mail texts (LF lines) for the tests.
struct MailHeader {
    std::string from = "Ann Example <ann@example.com>, bob@example.org";
    std::string to = "carol@example.net";
    std::string subject = "Quarterly report";
};
// A text/plain message.
std::string TextMail(const MailHeader& header, const std::string& body, const std::string& charset = "us-ascii");
// A multipart/mixed message: a text/plain body and one attachment (base64).
std::string MailWithAttachment(const MailHeader& header, const std::string& body, const std::string& type,
                               const std::string& fileName, const std::string& content);
// A multipart/related message: an HTML page (in charset) and two pictures that it shows by
// Content-ID.
std::string RelatedHtmlMail(const MailHeader& header, const std::string& html, const std::string& png,
                            const std::string& charset = "us-ascii");

} // namespace pw_test
