#pragma once
// The fixture of a web-mail plug-in's end-to-end tests: a fresh SQLite mail store, the service's
// fixture site (a Python script on loopback that prints "PORT <n>", with control pages under
// "/__control/"), and the plug-in started on a recording host. A plug-in's tests derive from it
// and make their plug-in (MakePlugin).
//
// It is compiled into each plug-in's own test-support library, against that plug-in's build of
// the framework.

#include "interfaces/IPullEngine.h"
#include "interfaces/tests/RecordingUtility.h"
#include "mailstore/tests/TestDatabase.h"
#include "platform/inet/tests/TestHttpServer.h"
#include "popfetch/tests/PopTestHelpers.h"
#include "webmail/tests/WebMailTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {

class WebMailPullTest : public testing::Test {
protected:
    // The account's password; it reaches the service as typed.
    static constexpr const char* kPassword = "p+ss w&rd";

    // siteScript: below the source tree; user: the user id the pulls store mail for;
    // siteOptions: given to the site on every start (after the test's own).
    WebMailPullTest(const char* siteScript, long user, std::vector<std::string> siteOptions = {});

    // The plug-in object, with a reference count of 1.
    virtual IPullEngine* MakePlugin() = 0;

    // Every test starts with LeaveOnServer 0 (the settings outlive a test in its program).
    void SetUp() override;

    // A fresh database and installation, and the site with options and the account's password
    // (a second call starts over).
    void Start(std::vector<std::string> options = {});

    std::string Server() const;
    PullResult PullWith(const char* password);
    PullResult Pull() { return PullWith(kPassword); }

    // A control page of the site ("state", "show?n=3"); "<no answer>" when it cannot be read.
    std::string Control(const std::string& page) const;
    // The site's "state" holds that line.
    bool SiteSaw(const std::string& line) const;
    // The plug-in showed that status text.
    bool Shown(const std::string& text) const;
    // A thread that cancels the running pull once the site saw that line (or after 30 s).
    std::thread CancelWhenSiteSaw(const std::string& line);
    // The stored messages of the user, by subject (the file path for a message without one).
    std::map<std::string, ParsedMessage> StoredBySubject() const;

    // A pull of the started site that stores new mail: S_OK, new mail, no error status. Answers
    // the stored messages of the user by subject, each checked to be whole (with its end line,
    // without defects) and from "Alice Sender <alice@example.com>".
    std::map<std::string, ParsedMessage> ExpectAPullThatStoresMail();
    // A further pull finds nothing new: S_OK, no new mail, and still `stored` messages of the
    // user, each with one file in the Incoming folder.
    void ExpectNothingNewOnTheNextPull(std::size_t stored);
    // With LeaveOnServer 1 and a site whose fourth and fifth messages are "Fourth" and "Fifth":
    // a pull while the mailbox shows three messages stores those three; once it shows all five,
    // a pull stores only the two new ones, a third pull stores nothing, and the site deleted
    // nothing.
    void ExpectOnlyNewMailWhileMailStaysOnTheServer();

    // A pull with a wrong password: the log-on is refused (12015), nothing is stored, the status
    // says "Login failed!", and the log never holds the password.
    void ExpectRefusedLogOn();

    struct ConnectionCase {
        const char* server;
        const char* password;
        int stage;  // the test's stage afterwards
        int result; // and its result
    };
    // The connection test of a fresh plug-in (as the console makes it: no Startup) for each case,
    // as the account "alice": S_OK, with the case's stage and result.
    void ExpectConnectionTests(const std::vector<ConnectionCase>& cases);

    struct ReleasePlugin {
        void operator()(IPullEngine* plugin) const { plugin->Release(); }
    };

    TestDatabase m_db;
    std::unique_ptr<TestHttpServer> m_site;
    RecordingHost m_host;
    std::unique_ptr<IPullEngine, ReleasePlugin> m_plugin;

private:
    const char* m_siteScript;
    long m_user;
    std::vector<std::string> m_siteOptions;
};

} // namespace qv::test
