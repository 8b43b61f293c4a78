#pragma once
// The stand-in hook library (StandInHook.cpp) as the tests drive it: where it is, which library the
// setting names, and what it was asked.

#include <string>
#include <vector>

namespace qv::test {

// The stand-in's file, and its variant without PutOurHookFirst.
std::string StandInHookPath();
std::string StandInHookWithoutPutFirstPath();

// Writes the product key's "Services\SocketHook" "HookLibrary" value.
void ConfigureHookLibrary(const std::string& path);

// Points the stand-in's log and state at files of the running test's own folder (QV_HOOK_LOG,
// QV_HOOK_STATE in this process's environment) and returns them as "NAME=value" entries for a
// child process.
std::vector<std::string> UseHookFiles();
// Marks the stand-in's hook installed or not.
void SetHookInstalled(bool installed);
bool HookInstalled();
// The calls the stand-in received, in order.
std::vector<std::string> HookCalls();

} // namespace qv::test
