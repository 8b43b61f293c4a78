// A stand-in for the socket-hook library, for the tests. "Installed" is a file: the one named by
// QV_HOOK_STATE exists while the hook is installed. Every call appends its name, one a line, to
// the file named by QV_HOOK_LOG. Built without PutOurHookFirst when QV_HOOK_WITHOUT_PUT_FIRST is
// defined, to stand for a library that lacks a function.

#include <cstdio>
#include <cstdlib>

namespace {

void Note(const char* call)
{
    const char* log = std::getenv("QV_HOOK_LOG");
    if (!log)
        return;
    if (std::FILE* f = std::fopen(log, "a")) {
        std::fprintf(f, "%s\n", call);
        std::fclose(f);
    }
}

const char* StateFile()
{
    return std::getenv("QV_HOOK_STATE");
}

int SetInstalled(bool installed)
{
    const char* state = StateFile();
    if (!state)
        return 0;
    if (!installed)
        return std::remove(state) == 0;
    std::FILE* f = std::fopen(state, "w");
    if (!f)
        return 0;
    std::fclose(f);
    return 1;
}

} // namespace

#define QV_HOOK_EXPORT extern "C" __attribute__((visibility("default")))

QV_HOOK_EXPORT int IsHookInstalled(int)
{
    Note("IsHookInstalled");
    const char* state = StateFile();
    std::FILE* f = state ? std::fopen(state, "r") : nullptr;
    if (!f)
        return 0;
    std::fclose(f);
    return 1;
}

QV_HOOK_EXPORT int InstallSocketHook(int)
{
    Note("InstallSocketHook");
    return SetInstalled(true);
}

QV_HOOK_EXPORT int UnInstallSocketHook(int)
{
    Note("UnInstallSocketHook");
    return SetInstalled(false);
}

#ifndef QV_HOOK_WITHOUT_PUT_FIRST
QV_HOOK_EXPORT int PutOurHookFirst(int)
{
    Note("PutOurHookFirst");
    return 7;
}
#endif
