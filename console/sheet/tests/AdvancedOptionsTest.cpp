// The Advanced Options dialog: numbers read clamped and shown on sliders (a longer log size limit
// kept), entries out of range refused with the range, disabled fields left alone, flags,
// Defaults; and the number entry shared by the console's pages.

#include "console/sheet/AutoStartEntry.h"
#include "console/sheet/CAdvancedOptionsDlg.h"
#include "console/sheet/HostProgram.h"
#include "console/sheet/DwordSetting.h"
#include "console/sheet/tests/SheetTestSupport.h"
#include "console/tests/ConsoleTestSupport.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <cstdlib>
#include <filesystem>

namespace qv::console::test {
namespace {

constexpr const char* kProduct = "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex]\n";
constexpr const char* kPorts = "[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex\\Services\\SocketPorts]\n";

// A stored value as "dword:<decimal>", "binary:<first byte>" or "<missing>".
std::string Stored(const char* subkey, const char* name)
{
    HKEY key = nullptr;
    std::string path = std::string("Software\\Zantor\\Quorvex") + subkey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return "<missing>";
    BYTE data[8] = {};
    DWORD type = 0, size = sizeof data;
    const LONG rc = RegQueryValueExA(key, name, nullptr, &type, data, &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return "<missing>";
    if (type == REG_DWORD)
        return "dword:" + std::to_string(*reinterpret_cast<DWORD*>(data));
    return "binary:" + std::to_string(data[0]);
}

class AdvancedOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex");
    }

    template <typename T>
    static T* Control(QWidget* dialog, int id)
    {
        T* control = dialog->findChild<T*>(QString::number(id));
        EXPECT_TRUE(control) << id;
        return control;
    }

    MessageBoxRecorder boxes;
};

// A stored number is shown on its slider and stored back as it is: one that no position stands
// for (outside the range, or between two steps) shows at the nearest position and is kept while
// the user does not move the slider. A value of another type gives the default.
TEST_F(AdvancedOptionsTest, StoredNumbersAreShownAndStoredBackAsTheyAre)
{
    const struct {
        const char* value;
        const char* stored;   // REGEDIT4 data, "" for missing
        int slider;
        const char* label;
        int labelId;
        const char* expected;
    } cases[] = {
        {"LogSizeLimit", "dword:000001f4", 1353, "500 kBytes", 1354, "dword:500"},
        {"LogSizeLimit", "dword:0000001e", 1353, "30 kBytes", 1354, "dword:30"},
        {"LogSizeLimit", "dword:00000005", 1353, "5 kBytes", 1354, "dword:5"},
        {"StartupDelay", "dword:0000002d", 1357, "0 minutes, 45 seconds", 1358, "dword:45"},
        {"StartupDelay", "dword:0000004b", 1357, "1 minute, 15 seconds", 1358, "dword:75"},
        {"StartupDelay", "dword:0000012c", 1357, "5 minutes, 0 seconds", 1358, "dword:300"},
        {"AttachmentSizeLimit", "", 1355, "20 MBytes", 1356, "dword:20"},
        {"ServerTimeout", "\"90\"", 1350, "0 minutes, 30 seconds", 1351, "dword:30"},
    };
    for (const auto& c : cases) {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex");
        std::string text = std::string(kProduct) + "\"Unrelated\"=dword:00000001\n";
        if (*c.stored)
            text += std::string("\"") + c.value + "\"=" + c.stored + "\n";
        ImportRegistry(text + kPorts + "\"POP3\"=dword:0000006e\n\"SMTP\"=dword:00000019\n\"Http\"=dword:00000050\n"
                                       "\"HttpS\"=dword:000001bb\n");
        CAdvancedOptionsDlg dialog;
        dialog.Initialise();
        EXPECT_EQ(Control<QLabel>(&dialog, c.labelId)->text().toStdString(), c.label) << c.value << c.stored;
        EXPECT_TRUE(dialog.Store());
        EXPECT_EQ(Stored("", c.value), c.expected) << c.value << c.stored;
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// A number above what the slider offers (a week's log history, a start-up delay of five minutes,
// set with qvregedit) is what the slider's top position stands for: an OK that changes another
// setting keeps it, moving the slider leaves it, and coming back to the top brings it back until
// Defaults.
TEST_F(AdvancedOptionsTest, ANumberAboveTheSliderIsKeptAtItsTop)
{
    const struct {
        const char* value;
        const char* stored;
        int slider, labelId;
        const char* shown;
        const char* below;     // the label one position down
        const char* defaultAtTop;
    } cases[] = {
        {"LogSizeLimit", "dword:00000800", 1353, 1354, "2048 kBytes", "180 kBytes", "200 kBytes"},
        {"StartupDelay", "dword:0000012c", 1357, 1358, "5 minutes, 0 seconds", "1 minute, 45 seconds",
         "2 minutes, 0 seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex");
        ImportRegistry(std::string(kProduct) + "\"" + c.value + "\"=" + c.stored + "\n");
        const std::string kept = Stored("", c.value);
        CAdvancedOptionsDlg dialog;
        dialog.Initialise();
        auto* slider = Control<QSlider>(&dialog, c.slider);
        const QLabel* label = Control<QLabel>(&dialog, c.labelId);
        EXPECT_EQ(slider->value(), slider->maximum());
        EXPECT_EQ(label->text(), c.shown);
        Control<QCheckBox>(&dialog, 1036)->setChecked(true);
        ASSERT_TRUE(dialog.Store());
        EXPECT_EQ(Stored("", c.value), kept);

        slider->setValue(slider->maximum() - 1);
        EXPECT_EQ(label->text(), c.below);
        slider->setValue(slider->maximum());
        EXPECT_EQ(label->text(), c.shown);
        dialog.OnDefaults();
        slider->setValue(slider->maximum());
        EXPECT_EQ(label->text(), c.defaultAtTop);
        ASSERT_TRUE(dialog.Store());
        EXPECT_NE(Stored("", c.value), kept);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// The local POP3 server opens its port when Quorvex starts: a POP3 port changed here is stored,
// and OK says that the server takes it at the next start. An OK that leaves the port says nothing.
TEST_F(AdvancedOptionsTest, AChangedPop3PortIsTakenAtTheNextStartAndOkSaysSo)
{
    ImportRegistry(std::string(kPorts) + "\"POP3\"=dword:00000a6e\n");
    const struct {
        const char* entry;
        const char* told; // none: nothing said
    } cases[] = {
        {"2670", nullptr},
        {"2110", "The local POP3 server takes port 2110 at the next start of Quorvex; until then it goes on listening "
                 "on the port it started with. Set your mail program to port 2110 once Quorvex has started again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        MessageBoxRecorder local;
        CAdvancedOptionsDlg dialog;
        dialog.Initialise();
        dialog.show();
        Control<QCheckBox>(&dialog, 1036)->setChecked(true);
        Control<QLineEdit>(&dialog, 1233)->setText(c.entry);
        dialog.accept();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(Stored("\\Services\\SocketPorts", "POP3"), std::string("dword:") + c.entry);
        if (!c.told) {
            EXPECT_TRUE(local.Shown().empty());
            continue;
        }
        ASSERT_EQ(local.Shown().size(), 1u);
        EXPECT_EQ(local.Shown()[0].text, c.told);
    }
}

// A port is the number typed, or nothing: an entry that is no number in the range is refused with
// the field, what was typed and the range, and nothing at all is stored.
TEST_F(AdvancedOptionsTest, PortsOutOfRangeAreRefusedWithTheRangeAndNothingIsStored)
{
    const std::string range = "Please enter a value between 1 and 65535, inclusive.";
    const struct {
        const char* entry;
        std::string message;
    } cases[] = {
        {"0", "The SMTP port cannot be \"0\". " + range},
        {"70000", "The SMTP port cannot be \"70000\". " + range},
        {"2 670", "The SMTP port cannot be \"2 670\". " + range}, // not the port 2
        {"25x", "The SMTP port cannot be \"25x\". " + range},
        {"abc", "The SMTP port cannot be \"abc\". " + range},
        {"-1", "The SMTP port cannot be \"-1\". " + range},
        {"4294967406", "The SMTP port cannot be \"4294967406\". " + range}, // not 110 wrapped round
        {"  ", "The SMTP port is empty. " + range},
    };
    for (const auto& c : cases) {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Zantor\\Quorvex");
        ImportRegistry(kProduct);
        MessageBoxRecorder local;
        CAdvancedOptionsDlg dialog;
        dialog.Initialise();
        Control<QLineEdit>(&dialog, 1233)->setText("2110");
        Control<QLineEdit>(&dialog, 1234)->setText(c.entry);
        dialog.show();
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible()) << c.entry;
        ASSERT_EQ(local.Shown().size(), 1u) << c.entry;
        EXPECT_EQ(local.Shown()[0].text, c.message);
        EXPECT_EQ(Stored("\\Services\\SocketPorts", "POP3"), "<missing>") << c.entry;
        EXPECT_EQ(Stored("\\Services\\SocketPorts", "SMTP"), "<missing>") << c.entry;
        EXPECT_EQ(Stored("", "VerboseLog"), "<missing>") << c.entry;
    }
    // Blanks around the number are no part of it.
    CAdvancedOptionsDlg dialog;
    dialog.Initialise();
    Control<QLineEdit>(&dialog, 1233)->setText(" 2110 ");
    EXPECT_TRUE(dialog.Store());
    EXPECT_EQ(Stored("\\Services\\SocketPorts", "POP3"), "dword:2110");
}

TEST_F(AdvancedOptionsTest, DisabledDaysKeepTheirStoredValueAndFlagsAreWritten)
{
    ImportRegistry(std::string(kProduct) + "\"RemoveAfterNDays\"=dword:0000016d\n\"VerboseLog\"=hex:01\n");
    CAdvancedOptionsDlg dialog;
    dialog.Initialise();
    EXPECT_EQ(Control<QLineEdit>(&dialog, 1232)->text(), "365");
    EXPECT_TRUE(Control<QCheckBox>(&dialog, 1036)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(&dialog, 1034)->isChecked());   // splash: on when missing
    EXPECT_TRUE(Control<QCheckBox>(&dialog, 1040)->isChecked());   // quiet upgrade: on when missing
    Control<QCheckBox>(&dialog, 1037)->setChecked(true);
    // OK stores at once, whatever the sheet does later: the dialog says so.
    bool told = false;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        told = told || label->text().contains("stored when you press OK");
    EXPECT_TRUE(told);
    EXPECT_TRUE(dialog.Store());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(Stored("", "RemoveAfterNDays"), "dword:365");
    EXPECT_EQ(Stored("", "LeaveOnServer"), "binary:1");
    EXPECT_EQ(Stored("", "VerboseLog"), "binary:1");
    EXPECT_EQ(Stored("", "ShowSplashScreen"), "binary:1");
    EXPECT_EQ(Stored("\\Upgrade", "QuietUpgrade"), "binary:1");
}

TEST_F(AdvancedOptionsTest, AStoreThatRefusesKeepsTheDialogOpenWithNothingStored)
{
    ImportRegistry(std::string(kProduct) + "\"VerboseLog\"=hex:00\n");
    CAdvancedOptionsDlg dialog;
    dialog.Initialise();
    Control<QCheckBox>(&dialog, 1036)->setChecked(true);
    Control<QCheckBox>(&dialog, 1039)->setChecked(true);
    dialog.show();
    {
        UnwritableStore refusing;
        dialog.accept();
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(boxes.ShownText("The advanced options could not be saved."));
    EXPECT_EQ(Stored("", "VerboseLog"), "binary:0");
    EXPECT_EQ(Stored("\\Services\\SocketPorts", "POP3"), "<missing>");
    EXPECT_FALSE(IsAutoStartOn()); // put back

    dialog.accept(); // the store takes changes again
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Stored("", "VerboseLog"), "binary:1");
    EXPECT_EQ(Stored("\\Services\\SocketPorts", "POP3"), "dword:110");
}

// "Start automatically" is true: checked, the user's autostart entry starts this program from its
// folder; unchecked, there is none.
TEST_F(AdvancedOptionsTest, StartAutomaticallyIsTheUsersAutostartEntry)
{
    const std::string entry = AutoStartEntryPath();
    EXPECT_EQ(entry, std::string(std::getenv("XDG_CONFIG_HOME")) + "/autostart/quorvex.desktop");
    for (const bool on : {true, false}) {
        CAdvancedOptionsDlg dialog;
        dialog.Initialise();
        auto* box = Control<QCheckBox>(&dialog, 1039);
        // The entry starts Quorvex when the user logs in to the desktop, not when the machine starts.
        EXPECT_EQ(box->text(), "Start &automatically when I log in to the desktop");
        EXPECT_TRUE(box->isEnabled());
        EXPECT_EQ(box->isChecked(), !on); // as the last round left it
        box->setChecked(on);
        ASSERT_TRUE(dialog.Store());
        EXPECT_EQ(IsAutoStartOn(), on);
        EXPECT_EQ(std::filesystem::exists(entry), on);
        if (on) {
            const std::string text = qv::test::ReadFile(entry);
            EXPECT_NE(text.find("Exec=\"" + HostProgramPath() + "\"\n"), std::string::npos) << text;
            EXPECT_NE(text.find("Path=" + HostProgramFolder() + "\n"), std::string::npos) << text;
            EXPECT_NE(text.find("Type=Application\n"), std::string::npos) << text;
        }
    }
}

TEST(AutoStartEntryTest, TheProgramPathIsQuotedAsTheDesktopEntryFormatAsks)
{
    const struct {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/opt/quorvex/Quorvex", "Exec=\"/opt/quorvex/Quorvex\""},
        {"/opt/my mail/Quorvex", "Exec=\"/opt/my mail/Quorvex\""},
        {"/opt/100%/$HOME/a\"b`c", "Exec=\"/opt/100%%/\\\\$HOME/a\\\\\"b\\\\`c\""},
        {"/opt/back\\slash/Q", "Exec=\"/opt/back\\\\\\\\slash/Q\""},
    };
    for (const auto& c : cases)
        EXPECT_NE(AutoStartEntryText(c.program).find(std::string(c.exec) + "\n"), std::string::npos)
            << AutoStartEntryText(c.program);
}

TEST_F(AdvancedOptionsTest, RemoveAfterCountsDays)
{
    CAdvancedOptionsDlg dialog;
    dialog.Initialise();
    dialog.show();
    const QLineEdit* days = Control<QLineEdit>(&dialog, 1232);
    bool labelled = false;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text() == "day(s)" && label->isVisible() && label->y() == days->y() &&
            label->x() > days->x() + days->width() - 1)
            labelled = true;
    }
    EXPECT_TRUE(labelled);
}

TEST_F(AdvancedOptionsTest, DefaultsResetTheFieldsWithoutStoring)
{
    ImportRegistry(std::string(kProduct) + "\"VerboseLog\"=hex:01\n\"LogSizeLimit\"=dword:000000c8\n" + kPorts +
                   "\"POP3\"=dword:00000457\n");
    CAdvancedOptionsDlg dialog;
    dialog.Initialise();
    dialog.OnDefaults();
    EXPECT_FALSE(Control<QCheckBox>(&dialog, 1036)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(&dialog, 1233)->text(), "110");
    EXPECT_EQ(Control<QLineEdit>(&dialog, 1235)->text(), "443");
    EXPECT_EQ(Control<QLabel>(&dialog, 1354)->text(), "20 kBytes");
    EXPECT_EQ(Control<QLabel>(&dialog, 1358)->text(), "0 minutes, 30 seconds");
    EXPECT_EQ(Control<QLabel>(&dialog, 1351)->text(), "0 minutes, 30 seconds");
    EXPECT_EQ(Stored("", "VerboseLog"), "binary:1");
    EXPECT_EQ(Stored("\\Services\\SocketPorts", "POP3"), "dword:1111");
}

TEST(DwordEntryTest, EntriesAreWholeDecimalNumbersThatFitADword)
{
    const struct {
        const char* text;
        bool fits;
        DWORD value;
    } cases[] = {{"110", true, 110},         {"  25 ", true, 25},       {"0", true, 0},
                 {"80x", false, 0},          {"2 670", false, 0},       {"abc", false, 0},
                 {"", false, 0},             {"+7", false, 0},          {"-1", false, 0},
                 {"4294967295", true, 0xFFFFFFFFu}, {"4294967296", false, 0}, {"99999999999999999999", false, 0}};
    for (const auto& c : cases) {
        DWORD value = 12345;
        EXPECT_EQ(ParseDwordEntry(c.text, &value), c.fits) << c.text;
        if (c.fits) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

} // namespace
} // namespace qv::console::test
