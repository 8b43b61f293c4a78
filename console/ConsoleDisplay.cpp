#include "console/ConsoleDisplay.h"

#include "platform/window/Window.h"

#include <atomic>

namespace qv::console {

namespace {

// -1: ask the window layer; 0 or 1: the tests' answer.
std::atomic<int> g_override{-1};

} // namespace

bool CanShowDialogs()
{
    const int forced = g_override.load();
    return forced >= 0 ? forced != 0 : qv::window::HasDisplay();
}

void SetCanShowDialogsForTesting(bool canShow)
{
    g_override.store(canShow ? 1 : 0);
}

} // namespace qv::console
