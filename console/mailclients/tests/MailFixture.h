#pragma once
// What the adapters' tests share: fixture registry data in the test's own store, fixture files
// in its own folder, and a host whose log records the reported registry failures.

#include "console/mailclients/CMailClient.h"
#include "console/tests/ConsoleTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::console::test {

// A host for the registry layer's reports, installed for the test's lifetime.
class MailClientTest : public ::testing::Test {
protected:
    MailClientTest();
    ~MailClientTest() override;

    // The Warning lines reported so far.
    std::vector<std::string> Warnings();

    FakeUtility utility;
};

// The text as a quoted string of a .reg file.
std::string RegQuote(const std::string& text);
// A new file with content in a new folder of the test's own; returns its path.
std::string MakeFile(const std::string& name, const std::string& content = "x");
// The string value, or "<missing>".
std::string ImageString(HKEY root, const std::string& subkey, const char* valueName);
bool ImageKeyExists(const std::string& subkey);

// The users of client as "profile|account|server|sender" lines.
std::vector<std::string> Users(const CMailClient& client);

} // namespace qv::console::test
