#include "console/tests/FakeSheet.h"

#include "console/CNotifyIcon.h"
#include "console/ConsoleDisplay.h"

namespace qv::console::test {

namespace {

std::string g_journal;
std::function<void()> g_duringModal;
// The hooks the program started with.
const ConfigurationHooks g_initialHooks = GetConfigurationHooks();

} // namespace

FakeSheet::FakeSheet()
{
    g_journal += "made;";
}

FakeSheet::~FakeSheet()
{
    g_journal += "gone;";
}

void FakeSheet::SelectStartPage(bool connectionTest)
{
    g_journal += connectionTest ? "start 1;" : "start 0;";
}

void FakeSheet::BringToForeground()
{
    g_journal += "raised;";
}

void FakeSheet::RunModal()
{
    g_journal += "modal;";
    if (g_duringModal)
        g_duringModal();
}

void FakeSheet::EndAsCancelled()
{
    g_journal += "cancelled;";
}

void FakeSheet::Install(std::function<void()> duringModal)
{
    g_duringModal = std::move(duringModal);
    ConfigurationHooks hooks = GetConfigurationHooks();
    hooks.makeSheet = []() -> std::unique_ptr<IConfigurationSheet> { return std::make_unique<FakeSheet>(); };
    SetConfigurationHooks(hooks);
}

void FakeSheet::Note(const std::string& entry)
{
    g_journal += entry;
}

std::string FakeSheet::Journal()
{
    return g_journal;
}

void FakeSheet::Clear()
{
    g_journal.clear();
}

void FakeSheet::Reset()
{
    Clear();
    g_duringModal = {};
    SetConfigurationHooks(g_initialHooks);
    SetCanShowDialogsForTesting(false);
    CNotifyIcon::SetTrayCheckForTesting({});
}

} // namespace qv::console::test
