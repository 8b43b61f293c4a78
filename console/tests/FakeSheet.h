#pragma once
// A configuration sheet that writes what is done with it into a journal; its modal run calls
// a test's function in place of waiting for the user.

#include "console/ConfigurationHooks.h"

#include <functional>
#include <string>

namespace qv::console::test {

class FakeSheet final : public IConfigurationSheet {
public:
    FakeSheet();
    ~FakeSheet() override;

    void SelectStartPage(bool connectionTest) override;
    void BringToForeground() override;
    void RunModal() override;
    void EndAsCancelled() override;

    // Installs the sheet hook; duringModal runs inside RunModal.
    static void Install(std::function<void()> duringModal = {});
    static std::string Journal();
    // Adds a test's own entry to the journal.
    static void Note(const std::string& entry);
    static void Clear();
    // Back to the program's start: the hooks as they were before any test changed them, no
    // display, the desktop's own notification area, an empty journal.
    static void Reset();
};

} // namespace qv::console::test
