// The Options tab: the mail-program choice (detected programs and their profiles, or the user's
// own command line), validation of the paths, saving to the Applications image, the sound, and
// the modified state that drives Apply.

#include "console/CNewMailSound.h"
#include "console/CQuotedPathEdit.h"
#include "console/sheet/CBaseSetupSheet.h"
#include "console/sheet/COptionsTab.h"
#include "console/sheet/tests/SheetTestSupport.h"
#include "console/tests/ConsoleTestSupport.h"
#include "mailstore/tests/RegistryFaults.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

namespace qv::console::test {
namespace {

constexpr const char* kApplications = "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Applications]\n";
constexpr const char* kNoWizard = "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services]\n\"RunWizard\"=hex:00\n";

class FakeClient : public CMailClient {
public:
    FakeClient(const char* name, std::vector<std::string> profiles)
    {
        SetName(name);
        SetProgram(std::string("/opt/") + name);
        for (const std::string& p : profiles) {
            CMailUserRecord user;
            user.Set(CMailUserRecord::kProfileKey, p);
            user.Set(CMailUserRecord::kPopServer, "pop." + p + ".example");
            AddUser(user);
        }
    }
    bool Detect() override { return true; }
    bool FindProgram() override { return true; }
    bool ApplyChoice() override { return true; }
    bool LoadUsers() override { return true; }
    bool RestorePopHost(const char*, const char*) override { return true; }
};

std::string ReadText(const std::string& subkey, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return "<no key>";
    char data[512] = {};
    DWORD type = 0, size = sizeof data - 1;
    const LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? std::string(data) : "<missing>";
}

const std::string kAppsKey = "Software\\Zantor\\Quorvex\\Services\\Applications";

class OptionsTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex");
        folder = qv::test::MakeTempDir("options");
        qv::test::WriteFile(folder + "/mailer.exe", "x");
        qv::test::WriteFile(folder + "/ding.wav", "RIFF");
    }

    // A tab whose program list holds the given programs (none: nothing detected).
    std::unique_ptr<COptionsTab> MakeTab(std::vector<std::pair<const char*, std::vector<std::string>>> programs = {})
    {
        auto tab = std::make_unique<COptionsTab>([programs](CMailAppList& list) {
            for (const auto& [name, profiles] : programs)
                list.AddClient(std::make_unique<FakeClient>(name, profiles));
        });
        tab->Initialise();
        return tab;
    }

    template <typename T>
    static T* Control(QWidget* tab, int id)
    {
        T* control = tab->findChild<T*>(QString::number(id));
        EXPECT_TRUE(control) << id;
        return control;
    }

    std::string folder;
    MessageBoxRecorder boxes;
};

TEST_F(OptionsTabTest, WithoutDetectedProgramsTheStoredCommandLineIsEditedAndStoredWithoutQuotes)
{
    ImportRegistry(std::string(kNoWizard) + kApplications + "\"program\"=\"/usr/bin/mutt\"\n\"arguments\"=\"-y\"\n");
    auto tab = MakeTab();
    EXPECT_FALSE(Control<QRadioButton>(tab.get(), 1347)->isEnabled());
    EXPECT_TRUE(Control<QRadioButton>(tab.get(), 1348)->isChecked());
    EXPECT_FALSE(Control<QComboBox>(tab.get(), 1010)->isEnabled());
    EXPECT_EQ(Control<CQuotedPathEdit>(tab.get(), 1233)->text(), "/usr/bin/mutt");
    EXPECT_EQ(Control<QLineEdit>(tab.get(), 1234)->text(), "-y");

    Control<CQuotedPathEdit>(tab.get(), 1233)->setText(QString::fromStdString("\"" + folder + "/mailer.exe\""));
    Control<QCheckBox>(tab.get(), 1035)->setChecked(false);
    ASSERT_TRUE(tab->Save());
    EXPECT_EQ(ReadText(kAppsKey, ""), "");
    EXPECT_EQ(ReadText(kAppsKey, "program"), folder + "/mailer.exe");
    EXPECT_EQ(ReadText(kAppsKey, "arguments"), "-y");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OptionsTabTest, DetectedProgramsShowTheStoredChoiceAndItsProfiles)
{
    ImportRegistry(std::string(kNoWizard) + kApplications + "@=\"Mailer B\"\n" +
                   "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\Applications\\Mailer B]\n"
                   "\"User Profile\"=\"p2\"\n");
    auto tab = MakeTab({{"Mailer A", {"solo"}}, {"Mailer B", {"p1", "p2"}}});
    auto* programs = Control<QComboBox>(tab.get(), 1010);
    auto* profiles = Control<QComboBox>(tab.get(), 211);
    EXPECT_TRUE(Control<QRadioButton>(tab.get(), 1347)->isChecked());
    EXPECT_FALSE(Control<CQuotedPathEdit>(tab.get(), 1233)->isEnabled());
    EXPECT_EQ(programs->count(), 2);
    EXPECT_EQ(programs->currentText(), "Mailer B");
    EXPECT_EQ(profiles->count(), 2);
    EXPECT_EQ(profiles->currentText(), "p2");

    // A program with one profile leaves nothing to choose.
    programs->setCurrentIndex(0);
    tab->OnSelchangeApplication();
    EXPECT_FALSE(profiles->isEnabled());
    EXPECT_EQ(profiles->count(), 0);

    Control<QCheckBox>(tab.get(), 1035)->setChecked(false);
    ASSERT_TRUE(tab->Save());
    EXPECT_EQ(ReadText(kAppsKey, ""), "Mailer A");
    EXPECT_EQ(ReadText(kAppsKey + "\\Mailer A", "program"), "/opt/Mailer A");
    EXPECT_EQ(ReadText(kAppsKey + "\\Mailer A\\Users\\solo", "POP Host"), "pop.solo.example");
}

TEST_F(OptionsTabTest, OwnCommandLineStoredOutsideTheWizardIsKeptEvenWithDetectedPrograms)
{
    ImportRegistry(std::string(kNoWizard) + kApplications + "@=\"\"\n");
    auto tab = MakeTab({{"Mailer A", {"solo"}}});
    EXPECT_TRUE(Control<QRadioButton>(tab.get(), 1348)->isChecked());
    EXPECT_FALSE(Control<QComboBox>(tab.get(), 1010)->isEnabled());
    EXPECT_TRUE(Control<CQuotedPathEdit>(tab.get(), 1233)->isEnabled());
}

TEST_F(OptionsTabTest, ValidationOfProgramAndSoundPaths)
{
    ImportRegistry(kNoWizard);
    const struct {
        std::string program, sound;
        bool soundOn;
        bool valid;
        const char* message;   // part of the box's text, or ""
        std::string shownProgram;
    } cases[] = {
        {folder + "/mailer", "", false, true, "", folder + "/mailer.exe"},
        {"\"" + folder + "/mailer.exe\"", "", false, true, "", "\"" + folder + "/mailer.exe\""},
        {folder + "/missing", "", false, false, "The filename you typed in is invalid.", folder + "/missing"},
        {"", folder + "/ding.wav", true, true, "", ""},
        {"", folder, true, false, "The filename you typed in is invalid.", ""},
        {"", folder, false, true, "", ""}, // the sound is off: its name is not looked at
        {"", "", true, false, "All fields must be completed.", ""},
    };
    for (const auto& c : cases) {
        MessageBoxRecorder local;
        auto tab = MakeTab();
        Control<CQuotedPathEdit>(tab.get(), 1233)->setText(QString::fromStdString(c.program));
        Control<CQuotedPathEdit>(tab.get(), 1232)->setText(QString::fromStdString(c.sound));
        Control<QCheckBox>(tab.get(), 1035)->setChecked(c.soundOn);
        EXPECT_EQ(tab->Validate(), c.valid) << c.program << " " << c.sound;
        if (*c.message) {
            EXPECT_TRUE(local.ShownText(c.message)) << c.program << " " << c.sound;
        } else {
            EXPECT_TRUE(local.Shown().empty()) << c.program << " " << c.sound;
        }
        EXPECT_EQ(Control<CQuotedPathEdit>(tab.get(), 1233)->text().toStdString(), c.shownProgram);
    }
}

TEST_F(OptionsTabTest, InTheWizardOnlyTheProgramPartShowsAndAnEmptySoundIsAccepted)
{
    auto tab = MakeTab();
    tab->show();
    for (int id : {1334, 1335, 1336, 1035, 1232, 1072, 1349})
        EXPECT_FALSE(tab->findChild<QWidget*>(QString::number(id))->isVisible()) << id;
    Control<CQuotedPathEdit>(tab.get(), 1232)->clear();
    Control<QCheckBox>(tab.get(), 1035)->setChecked(true);
    EXPECT_TRUE(tab->Save());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(OptionsTabTest, ChangesEnableApplyUntilApplied)
{
    ImportRegistry(std::string(kNoWizard) + kApplications + "\"arguments\"=\"-a\"\n" +
                   "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex]\n\"SoundFile\"=\"" + folder + "/ding.wav\"\n");
    CBaseSetupSheet sheet("Quorvex");
    auto owned = std::make_unique<COptionsTab>([](CMailAppList&) {});
    COptionsTab* tab = owned.get();
    sheet.AddPageWithId(std::move(owned), kPageOptions);
    sheet.show();
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());

    auto* arguments = Control<QLineEdit>(tab, 1234);
    arguments->setText("-b");
    EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
    arguments->setText("-a");
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
    arguments->setText("-c");
    sheet.ApplyButton()->click();
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
    EXPECT_EQ(ReadText(kAppsKey, "arguments"), "-c");
}

// The sound as a fresh installation has it: the installed "New Message.wav" is the sound, or,
// where there is none, the sound starts switched off; either way the tab can be left and OK
// stores it without a question.
TEST_F(OptionsTabTest, AFreshInstallationLeavesAndStoresTheTabWithoutAQuestion)
{
    for (const bool installed : {false, true}) {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex");
        const std::string install = qv::test::MakeTempDir("install");
        ImportRegistry(std::string(kNoWizard) + "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex]\n\"Install Directory\"=\"" +
                       install + "\"\n");
        if (installed)
            qv::test::WriteFile(install + "/New Message.wav", qv::test::ReadFile(qv::test::SourceDir() +
                                                                                 "/install/files/New Message.wav"));
        MessageBoxRecorder local;
        std::vector<std::string> journal;
        CBaseSetupSheet sheet("Quorvex");
        auto owned = std::make_unique<COptionsTab>([](CMailAppList&) {});
        COptionsTab* tab = owned.get();
        sheet.AddPageWithId(std::move(owned), kPageOptions);
        sheet.AddPageWithId(std::make_unique<JournalPage>("About", &journal), kPageAbout);
        sheet.show();
        EXPECT_EQ(Control<QCheckBox>(tab, 1035)->isChecked(), installed);
        EXPECT_EQ(Control<CQuotedPathEdit>(tab, 1232)->text().toStdString(),
                  installed ? install + "/New Message.wav" : "");
        EXPECT_TRUE(sheet.SetActivePage(1)) << installed;
        EXPECT_TRUE(sheet.SetActivePage(0)) << installed;
        sheet.PressOk();
        EXPECT_TRUE(local.Shown().empty()) << installed;
        EXPECT_FALSE(sheet.isVisible()) << installed;
        EXPECT_EQ(CNewMailSound().IsEnabled(), installed);
    }
}

// A save that the registry refuses half-way tells the user, keeps the tab, and leaves the
// program choice and the sound as they were.
TEST_F(OptionsTabTest, AFailedSaveIsReportedAndStoresNothing)
{
    const struct {
        const char* refused;
        const char* message;
    } cases[] = {
        {"User Profile", "The e-mail application could not be saved."},
        {"SoundFile", "The new-mail sound could not be saved."},
    };
    for (const auto& c : cases) {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex");
        ImportRegistry(std::string(kNoWizard) + kApplications + "@=\"Mailer A\"\n\"program\"=\"/old/mailer\"\n");
        const std::string before = ReadText(kAppsKey, "program");
        MessageBoxRecorder local;
        auto tab = MakeTab({{"Mailer A", {"solo"}}, {"Mailer B", {"p1", "p2"}}});
        auto* programs = Control<QComboBox>(tab.get(), 1010);
        programs->setCurrentIndex(1);
        tab->OnSelchangeApplication();
        Control<CQuotedPathEdit>(tab.get(), 1233)->setText(QString::fromStdString(folder + "/mailer.exe"));
        Control<CQuotedPathEdit>(tab.get(), 1232)->setText(QString::fromStdString(folder + "/ding.wav"));
        Control<QCheckBox>(tab.get(), 1035)->setChecked(true);
        {
            qv::test::RegistryFault fault(c.refused, ERROR_ACCESS_DENIED);
            EXPECT_FALSE(tab->Save()) << c.refused;
            EXPECT_EQ(fault.Failures(), 1) << c.refused;
        }
        EXPECT_TRUE(local.ShownText(c.message)) << c.refused;
        EXPECT_EQ(ReadText(kAppsKey, ""), "Mailer A") << c.refused;
        EXPECT_EQ(ReadText(kAppsKey, "program"), before) << c.refused;
        EXPECT_EQ(ReadText(kAppsKey + "\\Mailer B", "User Profile"), "<no key>") << c.refused;
        EXPECT_EQ(ReadText("Software\\Zantor\\Quorvex", "EnableSound"), "<missing>") << c.refused;
        EXPECT_EQ(ReadText("Software\\Zantor\\Quorvex", "SoundFile"), "<missing>") << c.refused;

        EXPECT_TRUE(tab->Save()) << c.refused; // the store takes it now
        EXPECT_EQ(ReadText(kAppsKey, ""), "Mailer B") << c.refused;
        EXPECT_EQ(ReadText("Software\\Zantor\\Quorvex", "SoundFile"), folder + "/ding.wav") << c.refused;
    }
}

// The sound's name, Browse and Play work only while the sound is on.
TEST_F(OptionsTabTest, TheSoundsControlsFollowItsCheckBox)
{
    ImportRegistry(kNoWizard);
    auto tab = MakeTab();
    Control<CQuotedPathEdit>(tab.get(), 1232)->setText(QString::fromStdString(folder + "/ding.wav"));
    for (const bool on : {false, true, false}) {
        Control<QCheckBox>(tab.get(), 1035)->setChecked(on);
        for (int id : {1336, 1232, 1072, 1334, 1335})
            EXPECT_EQ(tab->findChild<QWidget*>(QString::number(id))->isEnabled(), on) << id << " " << on;
    }
}

TEST_F(OptionsTabTest, PlayingAMissingSoundFileSaysTheNameIsInvalid)
{
    ImportRegistry(kNoWizard);
    auto tab = MakeTab();
    Control<CQuotedPathEdit>(tab.get(), 1232)->setText(QString::fromStdString(folder + "/gone.wav"));
    EXPECT_FALSE(Control<QWidget>(tab.get(), 1334)->isEnabled());
    tab->OnPlaySound();
    EXPECT_TRUE(boxes.ShownText("The filename you typed in is invalid."));
    EXPECT_FALSE(tab->IsPreviewRunning());
}

} // namespace
} // namespace qv::console::test
