// The Connection tab and the wizard's Connection Type step over a real dial-up manager: what
// the tab shows for the stored DUN settings, the checks of the entry and the password, and
// what applying writes.

#include "console/connection/CConnectionTab.h"
#include "console/connection/CConnectionTypePage.h"
#include "console/schedule/tests/PageTestHost.h"
#include "console/sheet/SheetPages.h"
#include "console/tests/ConsoleTestSupport.h"
#include "diallink/CDialupMgr.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cstdlib>
#include <functional>
#include <memory>

namespace qv::console {
namespace {

using test::BoxRecorder;
using test::PageTestHost;

constexpr const char* kDunKey = "Software\\Zantor\\Quorvex\\DUN";
const char* const kEnterPassword = "Dial-Up Password Error: Please enter the password of your dial-up connection.";
const char* const kConfirmPassword =
    "Dial-Up Password Error: Please confirm your password by entering it in the box next to the password.";
const char* const kMismatch =
    "Dial-Up Password Error: Your password is different from the confirmation. Please try again.";

class ConnectionTabTest : public testing::Test {
protected:
    void SetUp() override { test::EnsureApplication(); }

    // A dial-up manager over the stand-in library with these phonebook entries (or, with
    // installed false, a manager without Remote Access).
    void StartManager(const std::vector<std::string>& entries, bool installed = true)
    {
        const std::string script = qv::test::MakeTempDir("ras") + "/script";
        std::string text;
        for (const std::string& entry : entries)
            text += "entry " + entry + "\n";
        qv::test::WriteFile(script, text);
        setenv("QUORVEX_RAS_SCRIPT", script.c_str(), 1);
        const std::string library = installed ? QV_SCRIPTED_RAS : "/no/such/libRas.so";
        SetDunString("RasLibrary", library);
        m_manager = std::make_unique<CDialupMgr>();
        ASSERT_EQ(m_manager->IsInstalled() != 0, installed);
        m_host.dialup = m_manager.get();
    }

    void StoreChoice(const char* entry, const char* password, bool useDialup)
    {
        ASSERT_EQ(m_manager->put_ChosenProfile(entry, password), 1);
        ASSERT_EQ(m_manager->put_UseDunFlag(useDialup), 1);
        ASSERT_EQ(m_manager->put_ForceDunUsageFlag(useDialup), 1);
    }

    // The sheet's tab, activated as the sheet does.
    std::unique_ptr<CConnectionTab> Tab()
    {
        auto page = MakeConnectionTab();
        auto* tab = dynamic_cast<CConnectionTab*>(page.get());
        EXPECT_NE(tab, nullptr);
        page.release();
        tab->OnSetActive();
        return std::unique_ptr<CConnectionTab>(tab);
    }

    static void SetDunString(const char* name, const std::string& value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
        RegCloseKey(key);
    }

    static void DeleteDunValue(const char* name)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDunKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        RegDeleteValueA(key, name);
        RegCloseKey(key);
    }

    // A DUN text; "" when missing.
    static std::string DunString(const char* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDunKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return {};
        char text[256] = {};
        DWORD size = sizeof text - 1, type = 0;
        const LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS && type == REG_SZ ? std::string(text) : std::string();
    }

    // A DUN value's type; 0 when missing.
    static DWORD DunValueType(const char* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDunKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return 0;
        DWORD type = 0;
        const LONG rc = RegQueryValueExA(key, name, nullptr, &type, nullptr, nullptr);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? type : 0;
    }

    // A DUN value: its DWORD, or -1 when missing.
    static long DunDword(const char* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDunKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return -1;
        DWORD value = 0, size = sizeof value, type = 0;
        const LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? static_cast<long>(value) : -1;
    }

    // The stored entry and password, as a new manager reads them.
    static std::pair<std::string, std::string> StoredChoice()
    {
        CDialupMgr reader;
        reader.CreateProfileList();
        DunInfo info{};
        reader.get_ChosenProfile(&info);
        return {info.szEntryName, info.szPassword};
    }

    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        edit->insert(text);
    }

    static void Choose(CConnectionTab& tab, const QString& entry)
    {
        const int index = tab.EntryList()->findText(entry);
        ASSERT_GE(index, 0);
        tab.EntryList()->setCurrentIndex(index);
        emit tab.EntryList()->activated(index);
    }

    PageTestHost m_host;
    std::unique_ptr<CDialupMgr> m_manager;
    BoxRecorder m_boxes;
};

TEST_F(ConnectionTabTest, WithoutAManagerOnlyTheLanIsOfferedAndNothingIsWritten)
{
    auto tab = Tab();
    EXPECT_TRUE(tab->LanButton()->isChecked());
    EXPECT_FALSE(tab->ModemButton()->isChecked());
    EXPECT_FALSE(tab->ModemButton()->isEnabled());
    EXPECT_EQ(tab->Note()->text(), CConnectionTab::kTextNoDialupNote) << "says why the modem cannot be chosen";
    EXPECT_TRUE(tab->OnApply());
    EXPECT_EQ(DunDword("UseDialup"), -1);
}

TEST_F(ConnectionTabTest, ShowsTheStoredEntryAndHiddenPassword)
{
    StartManager({"Office", "Home"});
    StoreChoice("Office", "s3cret", true);
    auto tab = Tab();
    EXPECT_TRUE(tab->ModemButton()->isChecked());
    EXPECT_FALSE(tab->LanButton()->isChecked());
    EXPECT_EQ(tab->Note()->text(), CConnectionTab::kTextModemNote);
    ASSERT_EQ(tab->EntryList()->count(), 2);
    EXPECT_EQ(tab->EntryList()->itemText(0), "Home"); // sorted
    EXPECT_EQ(tab->EntryList()->currentText(), "Office");
    for (QLineEdit* edit : {tab->PasswordEdit(), tab->ConfirmationEdit()}) {
        EXPECT_EQ(edit->text(), "s3cret");
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(edit->maxLength(), 255);
        EXPECT_TRUE(edit->isEnabled());
    }
    EXPECT_FALSE(tab->IsModified());
}

// The first entry takes the place of one that is gone, without the gone entry's password: the
// tab asks for the new entry's own before it stores anything.
TEST_F(ConnectionTabTest, AStoredEntryThatIsGoneGivesWayToTheFirstWithoutItsPassword)
{
    StartManager({"Office", "Home"});
    StoreChoice("Gone", "pw-of-gone", true);
    auto tab = Tab();
    EXPECT_EQ(tab->EntryList()->currentText(), "Home");
    EXPECT_EQ(tab->ChosenEntry(), "Home");
    EXPECT_TRUE(tab->PasswordEdit()->text().isEmpty());
    EXPECT_TRUE(tab->ConfirmationEdit()->text().isEmpty());
    EXPECT_FALSE(tab->OnApply());
    EXPECT_EQ(m_boxes.boxes, std::vector<std::string>{kEnterPassword});
    EXPECT_EQ(StoredChoice(), std::make_pair(std::string("Gone"), std::string("pw-of-gone")));
    Type(tab->PasswordEdit(), "h0me");
    Type(tab->ConfirmationEdit(), "h0me");
    EXPECT_TRUE(tab->OnApply());
    EXPECT_EQ(StoredChoice(), std::make_pair(std::string("Home"), std::string("h0me")));
}

// A fresh installation stores nothing about dial-up; where there is no entry to dial, the
// network is shown and stored, and no empty entry is stored.
TEST_F(ConnectionTabTest, WithoutEntriesAFreshInstallationShowsAndStoresTheNetwork)
{
    StartManager({});
    ASSERT_EQ(DunDword("UseDialup"), -1);
    auto page = MakeConnectionTypePage();
    auto* step = dynamic_cast<CConnectionTypePage*>(page.get());
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(step->OnSetActive());
    EXPECT_TRUE(step->Tab()->LanButton()->isChecked());
    EXPECT_FALSE(step->Tab()->ModemButton()->isChecked());
    EXPECT_TRUE(step->OnKillActive());
    EXPECT_TRUE(step->OnWizardNext());
    EXPECT_TRUE(m_boxes.boxes.empty());
    EXPECT_EQ(DunDword("UseDialup"), 0);
    EXPECT_EQ(DunDword("ForceDialup"), 0);
    EXPECT_EQ(DunValueType("DunProfile"), 0u); // none stored
}

// Without Remote Access (no library, or the real library without nmcli) the network is the only
// choice: the modem is not offered, and the sheet's Apply and the wizard's Next store the network,
// so that a missing flag is not read as "dial" once NetworkManager is installed. The stored entry
// is left alone.
TEST_F(ConnectionTabTest, WithoutRemoteAccessTheNetworkIsTheChoiceStored)
{
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::function<void()> managers[] = {
        [&] { StartManager({"Office"}, false); },
        [&] {
            setenv("PATH", qv::test::MakeTempDir("no-nmcli").c_str(), 1);
            SetDunString("RasLibrary", ""); // the real library beside DialLink
            m_manager = std::make_unique<CDialupMgr>();
            setenv("PATH", path.c_str(), 1);
            m_host.dialup = m_manager.get();
        },
    };
    for (const auto& startManager : managers) {
        for (const bool wizard : {false, true}) {
            SCOPED_TRACE(wizard ? "wizard step" : "sheet tab");
            startManager();
            ASSERT_EQ(m_manager->IsInstalled(), 0);
            SetDunString("DunProfile", "Office");
            DeleteDunValue("UseDialup");
            DeleteDunValue("ForceDialup");
            auto page = wizard ? MakeConnectionTypePage() : MakeConnectionTab();
            auto* tab = wizard ? dynamic_cast<CConnectionTypePage*>(page.get())->Tab()
                               : dynamic_cast<CConnectionTab*>(page.get());
            ASSERT_NE(tab, nullptr);
            EXPECT_TRUE(page->OnSetActive());
            EXPECT_TRUE(tab->LanButton()->isChecked());
            EXPECT_FALSE(tab->ModemButton()->isEnabled());
            EXPECT_EQ(tab->Note()->text(), CConnectionTab::kTextNoDialupNote);
            EXPECT_TRUE(page->OnKillActive());
            EXPECT_TRUE(wizard ? page->OnWizardNext() : page->OnApply());
            EXPECT_TRUE(m_boxes.boxes.empty());
            EXPECT_EQ(DunDword("UseDialup"), 0);
            EXPECT_EQ(DunDword("ForceDialup"), 0);
            EXPECT_EQ(DunString("DunProfile"), "Office");
        }
    }
}

TEST_F(ConnectionTabTest, ModemWithoutEntriesIsRefused)
{
    StartManager({});
    StoreChoice("", "", false);
    auto tab = Tab();
    tab->ModemButton()->click();
    EXPECT_TRUE(tab->ModemButton()->isChecked());
    EXPECT_FALSE(tab->OnApply());
    ASSERT_EQ(m_boxes.boxes.size(), 1u);
    EXPECT_EQ(m_boxes.boxes[0].rfind("Dial-Up Error: There are no dial-up connections on your machine.", 0), 0u);
    EXPECT_EQ(DunDword("UseDialup"), 0);
}

TEST_F(ConnectionTabTest, PasswordChecks)
{
    struct Case {
        const char* label;
        QString password, confirmation;
        const char* message; // null: accepted
        std::string stored;
    } cases[] = {
        {"empty", "", "", kEnterPassword, ""},
        {"no confirmation", "pw-1", "", kConfirmPassword, ""},
        {"case differs", "pw-1", "PW-1", kMismatch, ""},
        {"a trailing blank is part of the password", "pw-1 ", "pw-1", kMismatch, ""},
        {"blanks are kept as typed", " pw-1 ", " pw-1 ", nullptr, " pw-1 "},
        {"blanks alone are a password", "   ", "   ", nullptr, "   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StartManager({"Office"});
        StoreChoice("Office", "old", false);
        m_boxes.boxes.clear();
        auto tab = Tab();
        tab->ModemButton()->click();
        Type(tab->PasswordEdit(), c.password);
        Type(tab->ConfirmationEdit(), c.confirmation);
        EXPECT_EQ(tab->OnApply(), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(m_boxes.boxes, std::vector<std::string>{c.message});
            EXPECT_EQ(DunDword("UseDialup"), 0);
            EXPECT_EQ(StoredChoice().second, "old");
        } else {
            EXPECT_TRUE(m_boxes.boxes.empty());
            EXPECT_EQ(DunDword("UseDialup"), 1);
            EXPECT_EQ(DunDword("ForceDialup"), 1);
            EXPECT_EQ(StoredChoice(), std::make_pair(std::string("Office"), c.stored));
        }
    }
}

TEST_F(ConnectionTabTest, ChoosingAnotherEntryAsksForItsPassword)
{
    StartManager({"Office", "Home"});
    StoreChoice("Office", "s3cret", true);
    auto tab = Tab();
    Choose(*tab, "Home");
    EXPECT_TRUE(tab->PasswordEdit()->text().isEmpty());
    EXPECT_TRUE(tab->ConfirmationEdit()->text().isEmpty());
    EXPECT_TRUE(tab->IsModified());
    EXPECT_FALSE(tab->OnApply());
    EXPECT_EQ(m_boxes.boxes, std::vector<std::string>{kEnterPassword});
    Type(tab->PasswordEdit(), "h0me");
    Type(tab->ConfirmationEdit(), "h0me");
    EXPECT_TRUE(tab->OnApply());
    EXPECT_EQ(StoredChoice(), std::make_pair(std::string("Home"), std::string("h0me")));
    // The secret never reached a message box.
    for (const std::string& box : m_boxes.boxes)
        EXPECT_EQ(box.find("s3cret"), std::string::npos);
}

TEST_F(ConnectionTabTest, LanTurnsBothFlagsOffAndKeepsTheEntry)
{
    StartManager({"Office"});
    StoreChoice("Office", "s3cret", true);
    auto tab = Tab();
    tab->LanButton()->click();
    EXPECT_TRUE(tab->LanButton()->isChecked());
    EXPECT_FALSE(tab->ModemButton()->isChecked());
    EXPECT_FALSE(tab->PasswordEdit()->isEnabled());
    EXPECT_FALSE(tab->DialupBox()->isEnabled());
    EXPECT_TRUE(tab->OnApply());
    EXPECT_EQ(DunDword("UseDialup"), 0);
    EXPECT_EQ(DunDword("ForceDialup"), 0);
    EXPECT_EQ(StoredChoice(), std::make_pair(std::string("Office"), std::string("s3cret")));
}

TEST_F(ConnectionTabTest, UnchangedTabWritesItsStateWithoutChecks)
{
    StartManager({"Office"});
    StoreChoice("Office", "", true); // no password: would be refused if checked
    ASSERT_EQ(m_manager->put_ForceDunUsageFlag(0), 1);
    auto page = MakeConnectionTab();
    auto* tab = dynamic_cast<CConnectionTab*>(page.get());
    ASSERT_NE(tab, nullptr);
    tab->ModemButton()->click(); // before the first activation: not a change
    tab->OnSetActive();
    EXPECT_FALSE(tab->IsModified());
    EXPECT_TRUE(tab->OnApply());
    EXPECT_TRUE(m_boxes.boxes.empty());
    EXPECT_EQ(DunDword("ForceDialup"), 1); // the modem always forces dialling
}

TEST_F(ConnectionTabTest, WizardStepChecksOnNext)
{
    StartManager({"Office"});
    StoreChoice("Office", "", false);
    auto page = MakeConnectionTypePage();
    auto* step = dynamic_cast<CConnectionTypePage*>(page.get());
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(step->OnSetActive());
    step->Tab()->ModemButton()->click();
    EXPECT_TRUE(step->OnKillActive());
    EXPECT_FALSE(step->OnWizardNext());
    EXPECT_EQ(m_boxes.boxes, std::vector<std::string>{kEnterPassword});
    Type(step->Tab()->PasswordEdit(), "pw");
    Type(step->Tab()->ConfirmationEdit(), "pw");
    EXPECT_TRUE(step->OnWizardNext());
    EXPECT_EQ(DunDword("UseDialup"), 1);
    EXPECT_EQ(StoredChoice(), std::make_pair(std::string("Office"), std::string("pw")));
}

} // namespace
} // namespace qv::console
