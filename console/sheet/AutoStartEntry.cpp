#include "console/sheet/AutoStartEntry.h"

#include "console/sheet/HostProgram.h"
#include "platform/registry/Registry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace qv::console {

namespace {

constexpr const char* kEntryName = "quorvex.desktop";

// A plain string value: '\' and line breaks escaped.
std::string StringValue(const std::string& text)
{
    std::string value;
    for (const char c : text) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '\n')
            value += "\\n";
        else
            value += c;
    }
    return value;
}

// An argument of the Exec key: in double quotes, with '"', '`', '$' and '\' escaped by a
// backslash and '%' doubled; then written as a string value.
std::string ExecArgument(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c == '%' ? std::string("%%") : std::string(1, c);
    }
    return StringValue(quoted + "\"");
}

std::string Why(const std::string& what, const std::string& path, int error)
{
    return what + " " + path + ": " + std::strerror(error);
}

} // namespace

std::string AutoStartEntryPath()
{
    return qv::registry::ConfigFolder() + "/autostart/" + kEntryName;
}

std::string AutoStartEntryText(const std::string& program)
{
    const std::size_t slash = program.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : program.substr(0, slash);
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Quorvex\n"
                       "Comment=Prints incoming e-mail and passes it on to your e-mail application\n"
                       "Exec=" + ExecArgument(program) + "\n";
    if (!folder.empty())
        text += "Path=" + StringValue(folder) + "\n";
    text += "Terminal=false\n";
    return text;
}

bool IsAutoStartOn()
{
    std::ifstream entry(AutoStartEntryPath());
    if (!entry)
        return false;
    for (std::string line; std::getline(entry, line);) {
        if (line == "Hidden=true")
            return false;
    }
    return true;
}

bool SetAutoStart(bool on, std::string* why)
{
    const std::string path = AutoStartEntryPath();
    if (!on) {
        if (std::remove(path.c_str()) != 0 && errno != ENOENT) {
            *why = Why("Cannot remove", path, errno);
            return false;
        }
        return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Written beside and renamed into place, so a half-written entry is never read.
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << AutoStartEntryText(HostProgramPath());
        out.close();
        if (!out) {
            *why = Why("Cannot write", temporary, errno);
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        *why = Why("Cannot write", path, errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace qv::console
