#include "console/mailclients/MailFiles.h"

#include <strings.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace qv::console {

bool MailFileExists(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool ReadBoundedLine(std::istream& in, std::string& line, std::size_t maxLength)
{
    line.clear();
    bool any = false;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        any = true;
        if (c == '\n')
            break;
        if (line.size() < maxLength)
            line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r' && line.size() < maxLength)
        line.pop_back();
    return any;
}

std::string JoinMailPath(const std::string& dir, const std::string& name)
{
    if (!dir.empty() && dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

namespace {

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The section name of a "[name]" line; false for any other line.
bool SectionName(const std::string& line, std::string& name)
{
    if (line.empty() || line[0] != '[')
        return false;
    const std::size_t close = line.find(']');
    name = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

} // namespace

PrivateProfile::PrivateProfile(std::string path)
    : m_path(std::move(path))
{
}

template <class Visit>
bool PrivateProfile::ForEachLineOf(const std::string& section, Visit visit) const
{
    if (!MailFileExists(m_path))
        return false;
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return false;
    std::string raw;
    bool inSection = false;
    bool found = false;
    while (ReadBoundedLine(in, raw, kMaxLine)) {
        const std::string line = Trim(raw);
        std::string name;
        if (SectionName(line, name)) {
            if (inSection)
                return true; // only the first matching section counts
            inSection = SameName(name, section);
            found = found || inSection;
            continue;
        }
        if (inSection && !line.empty() && line[0] != ';' && !visit(line))
            return true;
    }
    return found;
}

std::string PrivateProfile::GetString(const std::string& section, const std::string& key, const std::string& fallback,
                                      std::size_t maxLength) const
{
    std::string result = fallback;
    ForEachLineOf(section, [&](const std::string& line) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || !SameName(Trim(line.substr(0, equals)), key))
            return true;
        result = Trim(line.substr(equals + 1));
        if (result.size() >= 2 && result.front() == '"' && result.back() == '"')
            result = result.substr(1, result.size() - 2);
        return false;
    });
    if (result.size() > maxLength)
        result.resize(maxLength);
    return result;
}

std::vector<std::string> PrivateProfile::GetSection(const std::string& section) const
{
    std::vector<std::string> entries;
    // Room for the closing NUL of the list.
    std::size_t room = kSectionBufferSize - 1;
    ForEachLineOf(section, [&](const std::string& line) {
        if (line.size() + 1 > room) {
            // The buffer ends inside this entry: it keeps what fits.
            if (room > 1)
                entries.push_back(line.substr(0, room - 1));
            return false;
        }
        entries.push_back(line);
        room -= line.size() + 1;
        return true;
    });
    return entries;
}

} // namespace qv::console
