// The real Remote Access library (the default one beside DialLink) over nmcli. NetworkManager
// cannot run here, so a small script takes nmcli's place on the PATH: it keeps every call's
// arguments, one a line, and answers from files the test writes.

#include "DialTestSupport.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

using namespace dialtest;
using Args = std::vector<std::string>;

constexpr const char* kFakeNmcli = R"(#!/bin/sh
# Keeps the call, then answers it from the files beside this script.
here=$(dirname "$0")
{ echo "--"; for a in "$@"; do printf '%s\n' "$a"; done; } >> "$here/calls"
prev=
for a in "$@"; do
    [ "$prev" = passwd-file ] && cat "$a" > "$here/passwd-seen"
    prev=$a
done
case "$*" in
    *"connection show --active"*) cat "$here/active" 2>/dev/null ;;
    *"-g connection.type"*) cat "$here/type" ;;
    *"password-flags"*) cat "$here/logon" ;;
    *"connection show"*) cat "$here/profiles" ;;
    *"connection up"*)
        status=$(cat "$here/up-status")
        [ "$status" = 0 ] && cp "$here/active-after-up" "$here/active"
        exit "$status" ;;
    *"connection down"*) rm -f "$here/active" ;;
esac
exit 0
)";

// A name that a shell would split and run.
constexpr const char* kEntry = "Bob's \"dial\"; rm -rf ~ $(true)";

class NmcliBackend : public DialFixture {
protected:
    void SetUp() override
    {
        DialFixture::SetUp();
        DeleteDunValue("RasLibrary"); // the default library
        SetDunDword("RedialAttempts", 0);
        m_dir = qv::test::MakeTempDir("nmcli");
        qv::test::WriteFile(m_dir + "/nmcli", kFakeNmcli);
        std::filesystem::permissions(m_dir + "/nmcli", std::filesystem::perms::owner_all);
        Answer("profiles", std::string("Office\\:North:gsm\nlo:loopback\n") + kEntry + ":gsm\n");
        Answer("type", "gsm\n");
        Answer("logon", "dialer\n2 (not saved)\n");
        Answer("up-status", "0\n");
        Answer("active-after-up", std::string(kEntry) + ":gsm:ttyUSB0\n");
        setenv("PATH", (m_dir + ":/usr/bin:/bin").c_str(), 1);
    }

    void Answer(const char* file, const std::string& text) { qv::test::WriteFile(m_dir + "/" + file, text); }

    void MakeManager(const char* password)
    {
        m_mgr = std::make_unique<CDialupMgr>();
        ASSERT_TRUE(m_mgr->IsInstalled());
        ASSERT_EQ(m_mgr->Initialize(&m_status), 1);
        ASSERT_EQ(m_mgr->put_ChosenProfile(kEntry, password), 1);
    }

    // Every call's arguments.
    std::vector<Args> Calls()
    {
        std::vector<Args> calls;
        std::istringstream in(qv::test::ReadFile(m_dir + "/calls"));
        std::string line;
        while (std::getline(in, line)) {
            if (line == "--")
                calls.emplace_back();
            else if (!calls.empty())
                calls.back().push_back(line);
        }
        return calls;
    }

    std::vector<Args> CallsOf(const Args& start)
    {
        std::vector<Args> found;
        for (const Args& call : Calls()) {
            if (call.size() >= start.size() && std::equal(start.begin(), start.end(), call.begin()))
                found.push_back(call);
        }
        return found;
    }

    std::string m_dir;
};

TEST_F(NmcliBackend, TheEntriesAreTheConnectionProfiles)
{
    MakeManager("");
    ASSERT_EQ(m_mgr->CreateProfileList(), 1);
    ASSERT_EQ(m_mgr->get_ProfileCount(), 2);
    EXPECT_STREQ(m_mgr->get_ProfileName(0), "Office:North");
    EXPECT_STREQ(m_mgr->get_ProfileName(1), kEntry);
}

TEST_F(NmcliBackend, DialsTheEntryAsOneArgumentWithThePasswordInAPrivateFile)
{
    MakeManager("secret-77");
    ASSERT_EQ(m_mgr->Dial(0), 1);
    EXPECT_EQ(m_mgr->IsConnected(), 1);

    std::vector<Args> up = CallsOf({"connection", "up"});
    ASSERT_EQ(up.size(), 1u);
    ASSERT_EQ(up[0].size(), 6u);
    EXPECT_EQ(up[0][2], "id");
    EXPECT_EQ(up[0][3], kEntry);
    EXPECT_EQ(up[0][4], "passwd-file");
    EXPECT_EQ(qv::test::ReadFile(m_dir + "/passwd-seen"), "gsm.password:secret-77\n");
    EXPECT_FALSE(std::filesystem::exists(up[0][5])); // removed once used
    EXPECT_EQ(qv::test::ReadFile(m_dir + "/calls").find("secret-77"), std::string::npos);
    EXPECT_EQ(LogText().find("secret-77"), std::string::npos);

    EXPECT_EQ(m_mgr->Hangup(), 1);
    EXPECT_EQ(CallsOf({"connection", "down"}), std::vector<Args>({{"connection", "down", "id", kEntry}}));
    EXPECT_EQ(m_mgr->IsConnected(), 0);
}

TEST_F(NmcliBackend, APasswordNetworkManagerKeepsIsNeitherAskedForNorGiven)
{
    Answer("logon", "dialer\n0 (none)\n");
    MakeManager("");
    DeleteDunValue("DunPassword");
    ASSERT_EQ(m_mgr->Dial(0), 1);
    EXPECT_EQ(CallsOf({"connection", "up"}), std::vector<Args>({{"connection", "up", "id", kEntry}}));
    for (const Args& call : Calls()) {
        for (const std::string& arg : call) {
            EXPECT_EQ(arg.find("secrets"), std::string::npos) << arg;
            EXPECT_NE(arg, "gsm.password");
        }
    }
    DWORD type = 0;
    std::vector<BYTE> bytes;
    EXPECT_EQ(ReadDunValue("DunPassword", &type, &bytes), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(m_mgr->Hangup(), 1);
}

TEST_F(NmcliBackend, AFailedActivationIsTakenDown)
{
    Answer("up-status", "4\n"); // activation failed: the line dropped
    MakeManager("secret-77");
    EXPECT_EQ(m_mgr->Dial(0), 0);
    EXPECT_EQ(GetLastError(), 619u);
    EXPECT_EQ(m_status.Statuses().back(), "Exceeded number of retries. Quitting..");
    EXPECT_EQ(CallsOf({"connection", "down"}).size(), 1u);
    EXPECT_EQ(m_mgr->Hangup(), 1);
}

// Where nmcli is missing the library still loads, but nothing can be dialled through it: Remote
// Access counts as not installed, so nothing offers or tries dialling.
TEST_F(NmcliBackend, WithoutNmcliRemoteAccessIsNotInstalled)
{
    setenv("PATH", m_dir.substr(0, m_dir.rfind('/')).c_str(), 1); // a folder without nmcli
    CDialupMgr mgr;
    EXPECT_EQ(mgr.IsInstalled(), 0);
    EXPECT_EQ(mgr.Initialize(&m_status), 0);
    EXPECT_EQ(mgr.CreateProfileList(), 0);
    EXPECT_EQ(mgr.get_ProfileCount(), 0);
    EXPECT_EQ(mgr.put_UseDunFlag(1), 0);
    EXPECT_EQ(mgr.Dial(0), 0);
    EXPECT_EQ(mgr.Hangup(), 1);
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/calls"));

    setenv("PATH", m_dir.c_str(), 1); // nmcli is there: it can dial
    EXPECT_NE(CDialupMgr().IsInstalled(), 0);
}

} // namespace
