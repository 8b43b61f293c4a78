#include "host/ProfileFile.h"

#include "popfetch/TextFile.h"

#include <sys/stat.h>

namespace qv::upgrade {

namespace {

std::string_view Trim(std::string_view text)
{
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return {};
    std::size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

} // namespace

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

DWORD ProfileFile::Load(const std::string& path)
{
    m_names.clear();
    m_sections.clear();
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && static_cast<std::size_t>(info.st_size) > kMaxProfileBytes)
        return kErrorFileTooLarge;
    std::string text;
    DWORD rc = qv::files::ReadWholeFile(path, &text);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (text.size() > kMaxProfileBytes)
        return kErrorFileTooLarge;
    LoadText(text);
    return ERROR_SUCCESS;
}

void ProfileFile::LoadText(std::string_view text)
{
    m_names.clear();
    m_sections.clear();
    std::vector<Entry>* current = nullptr;
    for (std::size_t pos = 0, next = 0; pos < text.size(); pos = next) {
        std::string_view line = Trim(qv::files::LineAt(text, pos, &next));
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            std::size_t close = line.find(']');
            std::string_view name = Trim(line.substr(1, close == std::string_view::npos ? close : close - 1));
            int index = IndexOf(name);
            if (index < 0) {
                m_names.emplace_back(name);
                m_sections.emplace_back();
                index = static_cast<int>(m_sections.size()) - 1;
            }
            current = &m_sections[static_cast<std::size_t>(index)];
            continue;
        }
        if (!current)
            continue;
        std::size_t equals = line.find('=');
        std::string_view name = Trim(line.substr(0, equals));
        std::string_view value = equals == std::string_view::npos ? std::string_view() : Trim(line.substr(equals + 1));
        current->emplace_back(name, Unquote(value));
    }
}

int ProfileFile::IndexOf(std::string_view name) const
{
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (EqualNoCase(m_names[i], name))
            return static_cast<int>(i);
    }
    return -1;
}

const std::vector<ProfileFile::Entry>* ProfileFile::Section(std::string_view name) const
{
    int index = IndexOf(name);
    return index < 0 ? nullptr : &m_sections[static_cast<std::size_t>(index)];
}

bool ProfileFile::GetString(std::string_view section, std::string_view name, std::string* value) const
{
    const std::vector<Entry>* entries = Section(section);
    if (!entries)
        return false;
    for (const Entry& entry : *entries) {
        if (EqualNoCase(entry.first, name)) {
            *value = entry.second;
            return true;
        }
    }
    return false;
}

} // namespace qv::upgrade
