// The set-up wizard as the console's start-up runs it: Finish clears the wizard flag, says
// "Installation complete." and has the host store its welcome message; Cancel keeps the flag;
// a cleared flag skips the wizard; step 7 moves on only when the Options tab has stored.

#include "console/ConsoleDisplay.h"
#include "console/sheet/CBaseInstallPage.h"
#include "console/sheet/CBaseSetupSheet.h"
#include "console/sheet/SetupWizard.h"
#include "console/sheet/tests/SheetTestSupport.h"
#include "console/tests/ConsoleTestSupport.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace qv::console::test {
namespace {

constexpr const char* kServices = "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services]\n";

// "RunWizard" as stored: its type and bytes; type 0 when missing.
std::pair<DWORD, std::string> StoredRunWizard()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex\\Services", 0, KEY_QUERY_VALUE, &key) != 0)
        return {0, ""};
    DWORD type = 0;
    char data[16];
    DWORD size = sizeof data;
    const LONG rc = RegQueryValueExA(key, "RunWizard", nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? std::make_pair(type, std::string(data, size)) : std::make_pair(DWORD{0}, std::string());
}

class SetupWizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        SetCanShowDialogsForTesting(true);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex");
        host.window = window.Get();
        ShowWindow(window.Get(), SW_SHOW);
    }

    void TearDown() override { SetCanShowDialogsForTesting(false); }

    HostWindow window;
    FakeUtility host;
    MessageBoxRecorder boxes;
};

TEST_F(SetupWizardTest, FinishClearsTheFlagAndStoresTheWelcomeMessage)
{
    std::vector<QString> captions;
    WhenModal([&](QWidget* modal) {
        auto* wizard = dynamic_cast<CBaseSetupSheet*>(modal);
        ASSERT_TRUE(wizard);
        EXPECT_TRUE(wizard->IsWizard());
        EXPECT_EQ(wizard->windowTitle(), "Welcome");
        for (int step = 0; step < 7; ++step) {
            captions.push_back(wizard->GetActivePage()->Caption());
            wizard->NextButton()->click();
        }
        captions.push_back(wizard->GetActivePage()->Caption());
        EXPECT_TRUE(wizard->FinishButton()->isVisible());
        wizard->FinishButton()->click();
    });
    EXPECT_TRUE(SetupWizardMain(&host));
    EXPECT_EQ(captions, (std::vector<QString>{"Welcome", "Connection Type", "E-mail Accounts", "Connection Test",
                                               "E-Mail Retrieval Schedule", "Printing Instructions",
                                               "Preferred E-Mail Application", "Initial Configuration Complete"}));
    EXPECT_EQ(StoredRunWizard(), std::make_pair(DWORD{REG_BINARY}, std::string(1, '\0')));
    EXPECT_TRUE(boxes.ShownText("Installation complete."));
    EXPECT_EQ(host.greetings, 1);
    EXPECT_FALSE(IsWindowVisible(window.Get()));
}

TEST_F(SetupWizardTest, CancelWithYesKeepsTheFlagSoTheWizardRunsAgain)
{
    boxes.Answer(IDYES);
    WhenModal([&](QWidget* modal) {
        auto* wizard = dynamic_cast<CBaseSetupSheet*>(modal);
        ASSERT_TRUE(wizard);
        wizard->NextButton()->click();
        wizard->NextButton()->click();
        wizard->reject();
    });
    EXPECT_FALSE(SetupWizardMain(&host));
    EXPECT_EQ(StoredRunWizard().first, 0u);
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_TRUE(boxes.ShownText("The next time you start Quorvex, Quorvex setup will run again."));
    EXPECT_FALSE(boxes.ShownText("Installation complete."));
    EXPECT_EQ(host.greetings, 0);
}

// The steps' texts were set for a narrower page: a break inside a sentence reads as a space, the
// others stay.
TEST(WizardIntro, ABreakInsideASentenceReadsAsASpace)
{
    const std::pair<QString, QString> rows[] = {
        {"choose the one you want to use\nwith Quorvex.", "choose the one you want to use with Quorvex."},
        {"You can change this\nsetting below.", "You can change this setting below."},
        {"installation of Quorvex.  \nClick \"Finish\" to continue.",
         "installation of Quorvex.  \nClick \"Finish\" to continue."},
        {"Quit now\n\nor later", "Quit now\n\nor later"},
    };
    for (const auto& [text, shown] : rows)
        EXPECT_EQ(CBaseInstallPage::JoinBrokenSentences(text), shown) << text.toStdString();
}

TEST_F(SetupWizardTest, ClearedFlagSkipsTheWizard)
{
    ImportRegistry(std::string(kServices) + "\"RunWizard\"=hex:00\n");
    EXPECT_TRUE(SetupWizardMain(&host));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(host.greetings, 0);
    EXPECT_TRUE(IsWindowVisible(window.Get()));
}

TEST_F(SetupWizardTest, WithoutADisplayTheWizardStaysDueAndTheRelayGoesOn)
{
    SetCanShowDialogsForTesting(false);
    EXPECT_TRUE(SetupWizardMain(&host));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(StoredRunWizard().first, 0u);
    EXPECT_EQ(host.greetings, 0);
}

TEST_F(SetupWizardTest, PreferredApplicationStepStaysWhileTheOptionsTabCannotStore)
{
    ImportRegistry(
        "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Applications]\n\"program\"=\"/no/such/mailer\"\n");
    int stayedOn = -1;
    boxes.Answer(IDOK);   // the invalid file name
    boxes.Answer(IDYES);  // quit now
    WhenModal([&](QWidget* modal) {
        auto* wizard = static_cast<CBaseSetupSheet*>(modal);
        for (int step = 0; step < 7; ++step)
            wizard->NextButton()->click();
        stayedOn = wizard->GetActiveIndex();
        wizard->reject();
    });
    EXPECT_EQ(RunSetupWizard(&host), CBaseSetupSheet::kCancelled);
    EXPECT_EQ(stayedOn, 6);
    EXPECT_TRUE(boxes.ShownText("The filename you typed in is invalid."));
}

TEST_F(SetupWizardTest, FinishThatCannotBeStoredKeepsTheLastStep)
{
    bool stayed = false;
    WhenModal([&](QWidget* modal) {
        auto* wizard = dynamic_cast<CBaseSetupSheet*>(modal);
        ASSERT_TRUE(wizard);
        ASSERT_TRUE(wizard->SetActivePage(7));
        {
            UnwritableStore refusing;
            wizard->FinishButton()->click();
        }
        stayed = wizard->isVisible() && wizard->GetActiveIndex() == 7;
        wizard->FinishButton()->click();
    });
    EXPECT_TRUE(SetupWizardMain(&host));
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(boxes.ShownText("The end of the set-up could not be saved."));
    EXPECT_EQ(StoredRunWizard(), std::make_pair(DWORD{REG_BINARY}, std::string(1, '\0')));
    EXPECT_EQ(host.greetings, 1);
}

TEST_F(SetupWizardTest, SettingsThatCannotBeReadEndTheStartWithoutAWizard)
{
    ImportRegistry(std::string(kServices) + "\"RunWizard\"=hex:00\n");
    qv::test::WriteFile(qv::registry::StorePath(), "REGEDIT4\n\nthis line is no part of a store\n");
    EXPECT_FALSE(SetupWizardMain(&host));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(boxes.ShownText("Quorvex cannot start: its settings cannot be read."));
    EXPECT_EQ(host.greetings, 0);
}

} // namespace
} // namespace qv::console::test
