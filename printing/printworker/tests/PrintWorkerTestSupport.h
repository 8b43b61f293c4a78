#pragma once
// The fixture of the PrintWorker's tests against a real mail store (SQLite through ODBC): each
// test gets a fresh database and installation folder, mail stored by the real MIME parser and
// put in state 3 (chosen for printing), and a host that records what the PrintWorker logs and
// shows.

#include "interfaces/IUtility.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/tests/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pw_test {

// Records log lines and status texts (from any thread); everything else does nothing.
class RecordingUtility final : public IUtility {
public:
    struct Line {
        int level;
        std::string source;
        std::string text;
    };
    std::vector<Line> Lines() const;
    std::vector<std::string> Statuses() const;
    // The texts logged at a level (any level for 0).
    std::vector<std::string> Logged(int level = 0) const;
    // True when a line of that level holds the text.
    bool HasLogged(int level, const std::string& part) const;

    HRESULT QueryInterface(REFIID, void** object) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT FormatGuid(GUID, char*, int) override { return E_NOTIMPL; }
    BOOL CheckResult(HRESULT hr) override { return hr >= 0; }
    HRESULT Log(int level, const char* source, const char* text) override;
    long GetUserID() override { return 1; }
    HWND GetMainWindow() override { return nullptr; }
    HRESULT SetStatus(const char* text) override;
    HRESULT CancelAll() override { return S_OK; }
    HRESULT CheckMailNow() override { return S_OK; }
    void SuspendAll() override {}
    void ResumeAll() override {}
    LRESULT Close(BOOL) override { return 0; }
    CDialupMgr* GetDialupMgr() override { return nullptr; }
    HRESULT IsTransactionRunning(int* running) override;
    CPullMailSchedule* GetPullSchedule() override { return nullptr; }
    int GetPullFailed() override { return 0; }
    void ClearPullFailed() override {}
    void CountUnread() override {}
    long GetUnreadCount() override { return 0; }
    CDBConnection* GetDBConnection() override { return nullptr; }
    BOOL CreateGreetingMessage() override { return FALSE; }

private:
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
    std::vector<std::string> m_statuses;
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

// Message text with CR LF line breaks.
std::string Crlf(const std::string& text);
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
// A multipart/related message: an HTML page and two pictures that it shows by Content-ID.
std::string RelatedHtmlMail(const MailHeader& header, const std::string& html, const std::string& png);

} // namespace pw_test
