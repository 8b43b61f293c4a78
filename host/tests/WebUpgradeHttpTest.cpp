// The web upgrade against a file server on loopback (upgrade_http_server.py): a signed upgrade
// is downloaded, verified, swapped in and registered, once a day; every file that is unsigned,
// tampered with, cut short, missing, or signed but not the promised file leaves the installation
// as it was; an endless or trickling server is cut off by the size and time bounds.

#include "HostTestSupport.h"
#include "UpgradeHttpServer.h"
#include "UpgradeTestSupport.h"

#include "host/CUpgradeKey.h"
#include "host/CWebUpgrade.h"
#include "host/UpgradeFiles.h"
#include "platform/sync/Sync.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/version/VersionRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace {

constexpr const char* kUpgradeKey = "Software\\Zantor\\Quorvex\\Upgrade";
constexpr const char* kRegistrationKey = "Software\\Zantor\\Quorvex\\UpgradeTest";
constexpr const char* kComponent = "UpgradeTestComponent.so";
constexpr const char* kOtherComponent = "OtherTestComponent.so";
constexpr const char* kSetup = "UpgradeTestSetup";

const qv::test::TestSigner& Signer()
{
    static const qv::test::TestSigner signer;
    return signer;
}

std::string Registered(const std::string& file)
{
    return qv::test::MachineString(kRegistrationKey, ("Registered " + file).c_str());
}

// One section of WebUpgrade.ini.
struct Section {
    std::string name;
    std::string version;
    std::string filename;
    int hotSwap = 1;
};

class WebUpgradeHttp : public ::testing::Test {
public:
    void SetUp() override
    {
        m_install = qv::test::UseNewInstallFolder();
        qv::test::EnableVerboseLog();
        m_www = qv::test::MakeTempDir("www");
        m_requests = m_www + ".requests";
        std::filesystem::create_directories(m_www + "/files");
        m_server = std::make_unique<qv::test::UpgradeHttpServer>(m_www, m_requests);
        ASSERT_NE(m_server->Port(), 0);
        // The installed key and the installed component, registered as version 1.0.0.1.
        qv::test::WriteFile(m_install + "/upgrade-key.pub.pem", qv::test::ReadFile(Signer().PublicKey()));
        Install(kComponent, QV_UPGRADE_COMPONENT_V1);
        qv::test::SetMachineString(kRegistrationKey, ("Registered " + std::string(kComponent)).c_str(), "1.0.0.1");
        qv::test::SetMachineString(kUpgradeKey, "IniUrl", m_server->BaseUrl() + "/WebUpgrade.ini");
        // Where the test set-up program says that it ran.
        m_marker = qv::test::MakeTempDir("setup") + "/ran";
        setenv("QV_UPGRADE_TEST_MARKER", m_marker.c_str(), 1);
    }

    // Makes the server's set-up folder; the WebSetupUrl line of the description.
    std::string SetupUrlLine()
    {
        std::filesystem::create_directories(m_www + "/setup");
        return "WebSetupUrl=" + m_server->BaseUrl() + "/setup/" + kSetup + "\n";
    }

    bool WaitForMarker(const std::string& text)
    {
        for (int i = 0; i < 200; ++i) {
            if (qv::upgrade::FileExists(m_marker) && qv::test::ReadFile(m_marker) == text)
                return true;
            Sleep(50);
        }
        return false;
    }

    void Install(const std::string& name, const std::string& from)
    {
        qv::test::WriteFile(m_install + "/" + name, qv::test::ReadFile(from));
    }

    // Puts a file on the server, signed unless told otherwise.
    std::string Serve(const std::string& name, const std::string& content, bool sign = true)
    {
        std::string path = m_www + "/" + name;
        qv::test::WriteFile(path, content);
        if (sign)
            Signer().Sign(path);
        return path;
    }

    // Each section's Size is above what any build makes of the test files.
    std::string IniText(const std::vector<Section>& sections, const std::string& globalExtra = "")
    {
        std::string text = "[GlobalInfo]\nDescription=Test upgrade\nIniUrl=" + m_server->BaseUrl() +
                           "/WebUpgrade.ini\nBaseUrl=" + m_server->BaseUrl() + "/files\n" + globalExtra;
        for (const Section& s : sections)
            text += "[" + s.name + "]\nVersion=" + s.version + "\nSize=1000000\nHotSwap=" + std::to_string(s.hotSwap) +
                    "\nDeferUpdate=0\nLocation=\nFilename=" + s.filename + "\n";
        return text;
    }

    void ServeIni(const std::vector<Section>& sections, const std::string& globalExtra = "")
    {
        Serve("WebUpgrade.ini", IniText(sections, globalExtra));
    }

    // Runs one check; the result of mustShutDown.
    int Check(qv::test::UpgradeUtility* utility)
    {
        CWebUpgrade upgrade(utility);
        int mustShutDown = -1;
        EXPECT_EQ(upgrade.HandleUpgradeNotification(&mustShutDown), 0);
        return mustShutDown;
    }

    std::size_t RequestCount() { return Requests().size(); }
    std::vector<std::string> Requests()
    {
        std::vector<std::string> lines;
        std::string text = qv::upgrade::FileExists(m_requests) ? qv::test::ReadFile(m_requests) : "";
        for (std::size_t pos = 0, end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1)
            lines.push_back(text.substr(pos, end - pos));
        return lines;
    }

    // The installation's files apart from the log, the description the check keeps and the
    // Upgrades folder.
    std::vector<std::string> InstalledFiles()
    {
        std::vector<std::string> names;
        for (const std::string& name : qv::test::FilesIn(m_install)) {
            if (name != "Quorvex log.txt" && name != "WebUpgrade.ini" && name != "WebUpgrade.ini.sig" &&
                name != "Upgrades")
                names.push_back(name);
        }
        return names;
    }

    std::string ComponentVersion(const std::string& name)
    {
        qv::version::VersionRecord record;
        if (qv::version::ReadVersionRecord(m_install + "/" + name, &record) != ERROR_SUCCESS)
            return "<none>";
        return *record.Find("FileVersion");
    }

    std::string m_install;
    std::string m_www;
    std::string m_requests;
    std::string m_marker;
    std::unique_ptr<qv::test::UpgradeHttpServer> m_server;
};

} // namespace

TEST_F(WebUpgradeHttp, SignedUpgradeIsSwappedInAndRegisteredOnceADay)
{
    ServeIni({{"Component", "1.0.0.2", kComponent}}, "SetupCancelled=1\nPublicKeyFile=/tmp/other.pem\n");
    Serve(std::string("files/") + kComponent, qv::test::ReadFile(QV_UPGRADE_COMPONENT_V2));

    qv::test::UpgradeUtility utility;
    EXPECT_EQ(Check(&utility), 0);
    EXPECT_EQ(ComponentVersion(kComponent), "1.0.0.2");
    EXPECT_EQ(qv::test::ReadFile(m_install + "/" + kComponent), qv::test::ReadFile(QV_UPGRADE_COMPONENT_V2));
    EXPECT_EQ(Registered(kComponent), "1.0.0.2");
    EXPECT_EQ(utility.Statuses(), (std::vector<std::string>{"Upgrading Quorvex", "Upgrading UpgradeTestComponent.so. "
                                                            "File 1 of 1", "Quorvex has been upgraded"}));
    EXPECT_TRUE(utility.LoggedLine("2 Quorvex Main: Applied upgrade to Quorvex"));
    // Nothing left behind: no work files, no backups.
    EXPECT_EQ(InstalledFiles(), (std::vector<std::string>{kComponent, "upgrade-key.pub.pem"}));
    EXPECT_TRUE(qv::test::FilesIn(m_install + "/Upgrades/Backup").empty());
    // The description is kept with its signature; only the listed GlobalInfo names were taken.
    EXPECT_TRUE(qv::upgrade::FileExists(m_install + "/WebUpgrade.ini.sig"));
    EXPECT_EQ(qv::test::MachineString(kUpgradeKey, "BaseUrl"), m_server->BaseUrl() + "/files");
    EXPECT_EQ(qv::test::MachineString(kUpgradeKey, ""), "Test upgrade");
    EXPECT_EQ(qv::test::MachineString(kUpgradeKey, "PublicKeyFile"), "<none>");
    EXPECT_FALSE(CWebUpgrade(nullptr).IsSetupCancelled());
    // HTTP/1.0 requests to the URL's own port.
    const std::vector<std::string> requests = Requests();
    EXPECT_EQ(requests, (std::vector<std::string>{"GET /WebUpgrade.ini HTTP/1.0", "GET /WebUpgrade.ini.sig HTTP/1.0",
                                                   "GET /files/UpgradeTestComponent.so HTTP/1.0",
                                                   "GET /files/UpgradeTestComponent.so.sig HTTP/1.0"}));

    // The same day: no request at all, nothing changes.
    qv::test::UpgradeUtility second;
    EXPECT_EQ(Check(&second), 0);
    EXPECT_EQ(RequestCount(), requests.size());
    EXPECT_FALSE(second.LoggedLine("1 Quorvex Main: It's time to get the ini file"));
    EXPECT_TRUE(qv::test::UpgradeLogged(m_install, "Not okay to check. It's been less than 24 hours."));
    EXPECT_EQ(ComponentVersion(kComponent), "1.0.0.2");
}

TEST_F(WebUpgradeHttp, UpToDateInstallationIsLeftAlone)
{
    ServeIni({{"Component", "1.0.0.1", kComponent}});
    qv::test::UpgradeUtility utility;
    EXPECT_EQ(Check(&utility), 0);
    EXPECT_TRUE(utility.LoggedLine("1 Quorvex Main: Quorvex is up to date"));
    EXPECT_EQ(RequestCount(), 2u); // the description and its signature
    EXPECT_TRUE(utility.Statuses().empty());
}

TEST_F(WebUpgradeHttp, EveryBadDownloadLeavesTheInstallationAsItWas)
{
    const std::string v1 = qv::test::ReadFile(QV_UPGRADE_COMPONENT_V1);
    const std::string v2 = qv::test::ReadFile(QV_UPGRADE_COMPONENT_V2);
    const std::string component = std::string("files/") + kComponent;
    struct Case {
        const char* label;
        std::function<void(WebUpgradeHttp*)> serve;
        bool iniAccepted; // the description itself verified
    };
    const Case cases[] = {
        {"unsigned component",
         [&](WebUpgradeHttp* t) {
             t->ServeIni({{"C", "1.0.0.2", kComponent}});
             t->Serve(component, v2, false);
         },
         true},
        {"tampered component",
         [&](WebUpgradeHttp* t) {
             t->ServeIni({{"C", "1.0.0.2", kComponent}});
             std::string path = t->Serve(component, v2);
             Signer().Sign(QV_UPGRADE_COMPONENT_V1, path + ".sig"); // a signature of other bytes
         },
         true},
        {"truncated component",
         [&](WebUpgradeHttp* t) {
             t->ServeIni({{"C", "1.0.0.2", kComponent}});
             t->Serve(component + ".truncate", "", false);
             // The signature would match the whole file: only the cut transfer is at fault.
             t->Serve(component, v2);
         },
         true},
        {"missing component (404)", [&](WebUpgradeHttp* t) { t->ServeIni({{"C", "1.0.0.2", kComponent}}); }, true},
        {"component whose registration fails",
         [&](WebUpgradeHttp* t) {
             t->ServeIni({{"C", "1.0.0.3", kComponent}});
             t->Serve(component, qv::test::ReadFile(QV_UPGRADE_COMPONENT_BAD));
         },
         true},
        // Signed, but not the file promised: each would verify under any name.
        {"a signed build other than the promised one",
         [&](WebUpgradeHttp* t) {
             t->ServeIni({{"C", "1.0.0.3", kComponent}});
             t->Serve(component, v2);
         },
         true},
        {"the installed build sent again",
         [&](WebUpgradeHttp* t) {
             t->ServeIni({{"C", "1.0.0.2", kComponent}});
             t->Serve(component, v1);
         },
         true},
        {"the signed description sent as the library",
         [&](WebUpgradeHttp* t) {
             t->ServeIni({{"C", "1.0.0.2", kComponent}});
             t->Serve(component, t->IniText({{"C", "1.0.0.2", kComponent}}));
         },
         true},
        {"another signed library of the promised version",
         [&](WebUpgradeHttp* t) {
             t->ServeIni({{"C", "1.0.0.2", kComponent}});
             t->Serve(component, qv::test::ReadFile(QV_UPGRADE_COMPONENT_OTHER));
         },
         true},
        {"a component longer than its Size allows",
         [&](WebUpgradeHttp* t) {
             t->ServeIni({{"C", "1.0.0.2", kComponent}});
             t->Serve(component, v2);
             t->Serve(component + ".endless", "", false);
         },
         true},
        {"unsigned description",
         [&](WebUpgradeHttp* t) {
             t->Serve("WebUpgrade.ini", t->IniText({{"C", "1.0.0.2", kComponent}}), false);
             t->Serve(component, v2);
         },
         false},
        {"tampered description",
         [&](WebUpgradeHttp* t) {
             t->ServeIni({{"C", "1.0.0.2", kComponent}});
             t->Serve("WebUpgrade.ini", t->IniText({{"C", "1.0.0.2", "other.so"}}), false);
             t->Serve(component, v2);
         },
         false},
        {"truncated description",
         [&](WebUpgradeHttp* t) {
             t->ServeIni({{"C", "1.0.0.2", kComponent}});
             t->Serve("WebUpgrade.ini.truncate", "", false);
             t->Serve(component, v2);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(m_www);
        std::filesystem::create_directories(m_www + "/files");
        qv::test::SetMachineBinary(kUpgradeKey, "LastUpdateCheck", std::string(8, '\0'));
        c.serve(this);

        qv::test::UpgradeUtility utility;
        EXPECT_EQ(Check(&utility), 0);
        EXPECT_EQ(qv::test::ReadFile(m_install + "/" + kComponent), v1);
        EXPECT_EQ(Registered(kComponent), "1.0.0.1");
        EXPECT_EQ(InstalledFiles(), (std::vector<std::string>{kComponent, "upgrade-key.pub.pem"}))
            << "files: " << ::testing::PrintToString(qv::test::FilesIn(m_install));
        EXPECT_TRUE(qv::test::FilesIn(m_install + "/Upgrades/Backup").empty());
        if (c.iniAccepted) {
            EXPECT_TRUE(utility.LoggedLine("4 Quorvex Main: Upgrade failed"));
            EXPECT_EQ(utility.Statuses().back(), "Cannot upgrade (see log).");
        } else {
            // Refused before any file was looked at; retried at the next transaction.
            std::vector<std::string> statuses = utility.Statuses();
            EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Upgrading Quorvex"), 0);
            EXPECT_FALSE(utility.LoggedLine("4 Quorvex Main: Upgrade failed"));
            std::uint64_t last = 1;
            CUpgradeKey key;
            EXPECT_TRUE(key.GetFileTime("LastUpdateCheck", &last));
            EXPECT_EQ(last, 0u);
        }
    }
}

TEST_F(WebUpgradeHttp, NotFoundIsLoggedWithTheServersWords)
{
    ServeIni({{"C", "1.0.0.2", kComponent}});
    qv::test::UpgradeUtility utility;
    Check(&utility);
    EXPECT_TRUE(qv::test::UpgradeLogged(m_install, "Verbose Status code: 404"));
    EXPECT_TRUE(qv::test::UpgradeLogged(m_install, "Error Not Found"));
    std::vector<std::string> statuses = utility.Statuses();
    EXPECT_NE(std::find(statuses.begin(), statuses.end(),
                        "Error. Cannot retrieve " + m_server->BaseUrl() +
                            "/files/UpgradeTestComponent.so for the following reason: Not Found"),
              statuses.end());
}

TEST_F(WebUpgradeHttp, FailedUpgradeRemovesTheFilesItAdded)
{
    const std::string v2 = qv::test::ReadFile(QV_UPGRADE_COMPONENT_V2);
    ServeIni({{"Added", "1.0.0.2", kOtherComponent}, {"C", "1.0.0.2", kComponent}});
    Serve(std::string("files/") + kOtherComponent, qv::test::ReadFile(QV_UPGRADE_COMPONENT_OTHER));
    Serve(std::string("files/") + kComponent, v2, false); // unsigned: the second file fails

    qv::test::UpgradeUtility utility;
    Check(&utility);
    EXPECT_TRUE(utility.LoggedLine("4 Quorvex Main: Upgrade failed"));
    EXPECT_TRUE(qv::upgrade::FileExists(m_install + "/" + kComponent));
    EXPECT_FALSE(qv::upgrade::FileExists(m_install + "/" + kOtherComponent));
    EXPECT_EQ(Registered(kOtherComponent), "<none>"); // registered, then unregistered by the roll-back
    EXPECT_TRUE(qv::test::UpgradeLogged(m_install,
                                        "Successful download and install: " + m_install + "/" + kOtherComponent));
}

TEST_F(WebUpgradeHttp, TargetsOutsideTheInstallationAreRefused)
{
    std::string outside = qv::test::TestDir() + "/escape.so";
    std::string ini = IniText({{"Climb", "9.0.0.0", "../escape.so"}}) +
                      "[System]\nVersion=9.0.0.0\nSize=10\nHotSwap=1\nLocation=%SYSTEM%\nFilename=system.so\n";
    Serve("WebUpgrade.ini", ini);
    Serve("escape.so", qv::test::ReadFile(QV_UPGRADE_COMPONENT_V2));

    qv::test::UpgradeUtility utility;
    Check(&utility);
    EXPECT_TRUE(utility.LoggedLine("1 Quorvex Main: Quorvex is up to date"));
    EXPECT_FALSE(qv::upgrade::FileExists(outside));
    EXPECT_EQ(RequestCount(), 2u);
    EXPECT_TRUE(qv::test::UpgradeLogged(m_install, "The section Climb is not used"));
    EXPECT_TRUE(qv::test::UpgradeLogged(m_install, "The section System is not used"));
}

TEST_F(WebUpgradeHttp, OtherFilesStartTheSignedSetUpProgram)
{
    // The description promises a newer component (a description is taken only then), left to the
    // set-up program as the file the installation does not have.
    ServeIni({{"C", "1.0.0.2", kComponent, 0}, {"Other", "1.0.0.2", "Other.dat", 0}}, SetupUrlLine());
    Serve(std::string("setup/") + kSetup, qv::test::ReadFile(QV_UPGRADE_SETUP));

    qv::test::UpgradeUtility utility;
    EXPECT_EQ(Check(&utility), 1);
    EXPECT_TRUE(utility.LoggedLine("2 Quorvex Main: Need to shut down Quorvex and apply the upgrade"));
    const std::string setup = m_install + "/Upgrades/" + kSetup;
    EXPECT_EQ(qv::test::MachineString(kUpgradeKey, "WebSetupPath"), setup);
    EXPECT_TRUE(WaitForMarker("ran\n"));

    // A cancelled set-up: asked again at start-up, the program runs again once verified.
    qv::test::SetMachineDword(kUpgradeKey, "SetupCancelled", 1);
    CWebUpgrade start(nullptr);
    EXPECT_TRUE(start.IsSetupCancelled());
    EXPECT_TRUE(start.RemoveUpgradeBinaries());
    ASSERT_TRUE(start.RestartSetupProgram());
    EXPECT_TRUE(WaitForMarker("ran\nran\n"));
    // A program changed since its download is not started. (Put in place by a rename: the run
    // above may still be ending, and a running program cannot be written over.)
    qv::test::WriteFile(setup + ".changed", "#!/bin/sh\necho changed >> '" + m_marker + "'\n");
    std::filesystem::permissions(setup + ".changed", std::filesystem::perms::owner_all);
    std::filesystem::rename(setup + ".changed", setup);
    EXPECT_FALSE(start.RestartSetupProgram());

    qv::test::SetMachineDword(kUpgradeKey, "SetupCancelled", 0);
    EXPECT_TRUE(CWebUpgrade(nullptr).RemoveUpgradeBinaries());
    EXPECT_FALSE(qv::upgrade::FileExists(setup));
}

TEST_F(WebUpgradeHttp, OnlyTheSignedSetUpProgramOfThisUpgradeIsStarted)
{
    const std::string program = std::string("setup/") + kSetup;
    struct Case {
        const char* label;
        const char* promised; // the version of the file left to the set-up program
        std::string served;
        bool sign;
    };
    const Case cases[] = {
        {"unsigned", "1.0.0.2", qv::test::ReadFile(QV_UPGRADE_SETUP), false},
        {"an earlier upgrade's set-up program", "1.0.0.3", qv::test::ReadFile(QV_UPGRADE_SETUP), true},
        {"a signed library", "1.0.0.2", qv::test::ReadFile(QV_UPGRADE_COMPONENT_V2), true},
        {"a signed script", "1.0.0.2", "#!/bin/sh\necho ran >> \"$QV_UPGRADE_TEST_MARKER\"\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        qv::test::SetMachineBinary(kUpgradeKey, "LastUpdateCheck", std::string(8, '\0'));
        ServeIni({{"C", "1.0.0.2", kComponent, 0}, {"Other", c.promised, "Other.dat", 0}}, SetupUrlLine());
        Serve(program, c.served, c.sign);
        if (!c.sign)
            std::filesystem::remove(m_www + "/" + program + ".sig");

        qv::test::UpgradeUtility utility;
        EXPECT_EQ(Check(&utility), 0);
        EXPECT_TRUE(utility.LoggedLine("4 Quorvex Main: Upgrade failed"));
        Sleep(300);
        EXPECT_FALSE(qv::upgrade::FileExists(m_marker));
        EXPECT_TRUE(qv::test::FilesIn(m_install + "/Upgrades").empty());
        EXPECT_EQ(qv::test::MachineString(kUpgradeKey, "WebSetupPath"), "<none>");
    }
    EXPECT_TRUE(qv::test::UpgradeLogged(m_install, "is not the set-up program of this upgrade: it is version 1.0.0.2, "
                                                   "older than the upgrade's files (1.0.0.3)"));
}

TEST_F(WebUpgradeHttp, AnEarlierDescriptionIsNotTaken)
{
    // Signed, but it promises no file newer than the installed one: taken again, it would turn
    // the upgrade's addresses back to those it had, and install a file it lists that the
    // installation no longer has (a library since retired) from its old BaseUrl.
    const std::string old = "http://127.0.0.1:1";
    const std::string retired = std::string("[Retired]\nVersion=1.0.0.2\nSize=50000\nHotSwap=1\nFilename=") +
                                kOtherComponent + "\n";
    struct Case {
        const char* label;
        const char* installedVersion; // the version it lists for the installed component (1.0.0.1)
        bool listsRetired;
    };
    const Case cases[] = {
        {"every file older", "1.0.0.0", false},
        {"older, and a file not installed", "1.0.0.0", true},
        {"the installed version, and a file not installed", "1.0.0.1", true},
    };
    std::filesystem::create_directories(m_www + "/old");
    Serve(std::string("old/") + kOtherComponent, qv::test::ReadFile(QV_UPGRADE_COMPONENT_OTHER));
    qv::test::SetMachineString(kUpgradeKey, "BaseUrl", m_server->BaseUrl() + "/files");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(m_install + "/Quorvex log.txt");
        qv::test::SetMachineBinary(kUpgradeKey, "LastUpdateCheck", std::string(8, '\0'));
        Serve("WebUpgrade.ini", "[GlobalInfo]\nDescription=Old upgrade\nIniUrl=" + old + "/WebUpgrade.ini\nBaseUrl=" +
                                    m_server->BaseUrl() + "/old\nWebSetupUrl=" + old + "/setup\n[C]\nVersion=" +
                                    c.installedVersion + "\nSize=50000\nHotSwap=1\nFilename=" + kComponent + "\n" +
                                    (c.listsRetired ? retired : ""));
        const std::size_t before = RequestCount();

        qv::test::UpgradeUtility utility;
        EXPECT_EQ(Check(&utility), 0);
        EXPECT_EQ(RequestCount(), before + 2) << "the description and its signature only";
        EXPECT_EQ(qv::test::MachineString(kUpgradeKey, "IniUrl"), m_server->BaseUrl() + "/WebUpgrade.ini");
        EXPECT_EQ(qv::test::MachineString(kUpgradeKey, "BaseUrl"), m_server->BaseUrl() + "/files");
        EXPECT_EQ(qv::test::MachineString(kUpgradeKey, "WebSetupUrl"), "<none>");
        EXPECT_EQ(qv::test::MachineString(kUpgradeKey, ""), "<none>");
        EXPECT_FALSE(qv::upgrade::FileExists(m_install + "/WebUpgrade.ini"));
        EXPECT_EQ(InstalledFiles(), (std::vector<std::string>{kComponent, "upgrade-key.pub.pem"}));
        EXPECT_EQ(Registered(kOtherComponent), "<none>");
        EXPECT_TRUE(qv::test::UpgradeLogged(m_install, "promises no file newer than those installed; it is not used"));
        EXPECT_FALSE(utility.LoggedLine("1 Quorvex Main: Quorvex is up to date"));
        EXPECT_EQ(ComponentVersion(kComponent), "1.0.0.1");
        // The download itself worked: the next look is a day later.
        qv::test::UpgradeUtility second;
        Check(&second);
        EXPECT_EQ(RequestCount(), before + 2);
    }
}

TEST_F(WebUpgradeHttp, EndlessAndSlowServersAreCutOff)
{
    struct Case {
        const char* label;
        const char* marker; // the server's file that says which answer misbehaves, and how
        const char* markerText;
        bool cancel; // the check is cancelled from another thread after 500 ms
        const char* logged;
    };
    const Case cases[] = {
        {"endless description", "WebUpgrade.ini.endless", "", false, "longer than 65536 bytes"},
        {"endless signature", "WebUpgrade.ini.sig.endless", "", false, "longer than 16384 bytes"},
        {"trickling description", "WebUpgrade.ini.trickle", "1", false,
         "The upgrade check was stopped: it did not end within 2 seconds"},
        {"trickling component", "files/UpgradeTestComponent.so.trickle", "1", false,
         "The upgrade check was stopped: it did not end within 2 seconds"},
        {"cancelled while the description trickles", "WebUpgrade.ini.trickle", "1", true,
         "Cannot copy the file to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(m_www);
        std::filesystem::create_directories(m_www + "/files");
        std::filesystem::remove(m_install + "/Quorvex log.txt");
        qv::test::SetMachineBinary(kUpgradeKey, "LastUpdateCheck", std::string(8, '\0'));
        ServeIni({{"C", "1.0.0.2", kComponent}});
        Serve(std::string("files/") + kComponent, qv::test::ReadFile(QV_UPGRADE_COMPONENT_V2));
        Serve(c.marker, c.markerText, false);

        qv::test::UpgradeUtility utility;
        CWebUpgrade upgrade(&utility);
        upgrade.SetTimeLimit(2000);
        std::thread canceller([&] {
            if (c.cancel) {
                Sleep(500);
                upgrade.Cancel();
            }
        });
        const auto start = std::chrono::steady_clock::now();
        int mustShutDown = -1;
        upgrade.HandleUpgradeNotification(&mustShutDown);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        canceller.join();
        EXPECT_EQ(mustShutDown, 0);
        EXPECT_LT(seconds, c.cancel ? 1.5 : 4.0);
        EXPECT_TRUE(qv::test::UpgradeLogged(m_install, c.logged));
        EXPECT_EQ(qv::test::ReadFile(m_install + "/" + kComponent), qv::test::ReadFile(QV_UPGRADE_COMPONENT_V1));
        EXPECT_EQ(Registered(kComponent), "1.0.0.1");
        EXPECT_EQ(InstalledFiles(), (std::vector<std::string>{kComponent, "upgrade-key.pub.pem"}))
            << "files: " << ::testing::PrintToString(qv::test::FilesIn(m_install));
    }
}

TEST_F(WebUpgradeHttp, SetupCancelledStopsADownload)
{
    Serve("big.bin", std::string(200000, 'x'));
    qv::test::SetMachineDword(kUpgradeKey, "SetupCancelled", 1);
    CWebUpgrade upgrade(nullptr);
    std::string local = m_install + "/big.bin";
    EXPECT_FALSE(upgrade.Download(m_server->BaseUrl() + "/big.bin", local, 1'000'000));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
    EXPECT_FALSE(qv::upgrade::FileExists(local));
    EXPECT_TRUE(qv::test::UpgradeLogged(m_install, "Download cancelled"));
}

TEST_F(WebUpgradeHttp, ALibraryInUseIsNeverReplaced)
{
    ServeIni({{"C", "1.0.0.2", kComponent}});
    Serve(std::string("files/") + kComponent, qv::test::ReadFile(QV_UPGRADE_COMPONENT_V2));
    const std::string installed = m_install + "/" + kComponent;
    void* inUse = dlopen(installed.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(inUse, nullptr);

    qv::test::UpgradeUtility utility;
    Check(&utility);
    EXPECT_TRUE(utility.LoggedLine("4 Quorvex Main: Upgrade failed"));
    EXPECT_TRUE(qv::test::UpgradeLogged(m_install, "Error Cannot create " + installed + ". Error Code: 32"));
    EXPECT_EQ(qv::test::ReadFile(installed), qv::test::ReadFile(QV_UPGRADE_COMPONENT_V1));
    EXPECT_EQ(Registered(kComponent), "1.0.0.1");
    dlclose(inUse);
}
