#include "console/ConsoleSettings.h"

#include "console/RegistryAccess.h"
#include "console/RegistryKey.h"

namespace qv::console {

namespace {

// Each text of the mail program holds at most 259 characters.
constexpr DWORD kTextSize = 260;

} // namespace

DWORD ReadDwordFlag(const char* subkey, const char* valueName)
{
    RegistryKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey, 0, KEY_QUERY_VALUE, key.Out()) != ERROR_SUCCESS)
        return 0;
    DWORD value = 0;
    DWORD type = REG_NONE;
    DWORD size = sizeof value;
    if (RegQueryValueExA(key.Get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return 0;
    return value;
}

bool GetMailProgram(MailProgram* out)
{
    std::string key = kApplicationsKey;
    try {
        char chosen[kTextSize] = {};
        RegReadString(HKEY_LOCAL_MACHINE, kApplicationsKey, nullptr, chosen, sizeof chosen, false);
        if (chosen[0] != '\0')
            key = key + "\\" + chosen;
    } catch (const CRegistryException&) {
        // No program chosen: the command line of the Options tab.
    }
    try {
        char arguments[kTextSize] = {};
        char program[kTextSize] = {};
        RegReadString(HKEY_LOCAL_MACHINE, key.c_str(), "arguments", arguments, sizeof arguments, false);
        RegReadString(HKEY_LOCAL_MACHINE, key.c_str(), "program", program, sizeof program, false);
        if (program[0] == '\0')
            return false;
        out->program = program;
        out->arguments = arguments;
        return true;
    } catch (const CRegistryException&) {
        return false;
    }
}

std::string WorkingFolderOf(const std::string& programPath)
{
    const std::size_t separator = programPath.find_last_of("/\\");
    if (separator == std::string::npos) {
        // "C:program.exe": the drive alone.
        const std::size_t colon = programPath.find(':');
        return colon == std::string::npos ? std::string() : programPath.substr(0, colon + 1);
    }
    // A root keeps its separator: "/" and "C:\".
    if (separator == 0 || programPath[separator - 1] == ':')
        return programPath.substr(0, separator + 1);
    return programPath.substr(0, separator);
}

} // namespace qv::console
