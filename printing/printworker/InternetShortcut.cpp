#include "printing/printworker/InternetShortcut.h"

#include <fstream>
#include <strings.h>

namespace qv::printworker {

namespace {

// A shortcut is a few lines; a larger file is not read past this (bytes).
constexpr std::size_t kMaxShortcutFile = 64 * 1024;

std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

bool SameIgnoringCase(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

} // namespace

std::string ReadShortcutAddress(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    bool inSection = false;
    std::size_t read = 0;
    for (std::string line; read < kMaxShortcutFile && std::getline(in, line);) {
        read += line.size() + 1;
        line = Trim(line);
        if (!line.empty() && line.front() == '[') {
            const auto close = line.find(']');
            inSection = close != std::string::npos && SameIgnoringCase(Trim(line.substr(1, close - 1)), "InternetShortcut");
            continue;
        }
        const auto equals = line.find('=');
        if (!inSection || equals == std::string::npos || !SameIgnoringCase(Trim(line.substr(0, equals)), "URL"))
            continue;
        std::string address = Trim(line.substr(equals + 1));
        return address.size() <= kMaxShortcutAddress ? address : std::string();
    }
    return {};
}

bool IsWebAddress(const std::string& address)
{
    std::size_t rest = 0;
    if (strncasecmp(address.c_str(), "http://", 7) == 0)
        rest = 7;
    else if (strncasecmp(address.c_str(), "https://", 8) == 0)
        rest = 8;
    else
        return false;
    if (rest >= address.size() || address[rest] == '/')
        return false;
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F)
            return false;
    return true;
}

} // namespace qv::printworker
