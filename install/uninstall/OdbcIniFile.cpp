#include "install/uninstall/OdbcIniFile.h"

#include "popfetch/TextFile.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <strings.h>

namespace qv::uninstall {
namespace {

constexpr std::string_view kBlanks = " \t\r";
constexpr std::string_view kListSection = "ODBC Data Sources";

std::string_view Trim(std::string_view text)
{
    std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The section name of a line "[name]"; false for every other line.
bool SectionName(std::string_view line, std::string_view* name)
{
    std::string_view trimmed = Trim(line);
    if (trimmed.size() < 2 || trimmed.front() != '[')
        return false;
    std::size_t close = trimmed.rfind(']');
    if (close == std::string_view::npos || close == 0)
        return false;
    *name = Trim(trimmed.substr(1, close - 1));
    return true;
}

// Whether the line is the entry "name = value" of name.
bool IsEntryOf(std::string_view line, std::string_view name)
{
    std::size_t equals = line.find('=');
    return equals != std::string_view::npos && SameName(Trim(line.substr(0, equals)), name);
}

bool IsBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

bool IsBlankOrComment(std::string_view line)
{
    std::string_view trimmed = Trim(line);
    return trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#';
}

// Drops the text's last line when it is blank and another line break comes before it.
void DropTrailingBlankLine(std::string* text)
{
    for (std::string_view ending : {"\r\n\r\n", "\n\n"}) {
        if (text->size() >= ending.size() && text->ends_with(ending)) {
            text->erase(text->size() - ending.size() / 2);
            return;
        }
    }
}

} // namespace

std::string OdbcIniPath()
{
    if (const char* ini = std::getenv("ODBCINI"); ini && *ini)
        return ini;
    // unixODBC reads .odbc.ini in the home folder of the account database, not in $HOME: the
    // two differ after sudo or a changed HOME.
    if (const passwd* account = getpwuid(geteuid()); account && account->pw_dir && *account->pw_dir)
        return std::string(account->pw_dir) + "/.odbc.ini";
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.odbc.ini" : std::string();
}

std::string WithoutDataSource(std::string_view text, std::string_view name, bool* removed)
{
    std::string kept;
    std::string pending; // blank and comment lines at the end of the section, kept for what follows
    bool inSource = false;
    bool inList = false;
    bool any = false;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t next = 0;
        std::string_view line = qv::files::LineAt(text, pos, &next);
        std::string_view whole = text.substr(pos, next - pos);
        pos = next;
        std::string_view section;
        if (SectionName(line, &section)) {
            kept += pending;
            pending.clear();
            inSource = SameName(section, name);
            inList = SameName(section, kListSection);
            any = any || inSource;
            if (inSource)
                continue;
        }
        if (inSource) {
            if (IsBlankOrComment(line))
                pending += whole;
            else
                pending.clear();
        } else if (inList && IsEntryOf(line, name)) {
            any = true;
        } else {
            kept += whole;
        }
    }
    if (inSource)
        DropTrailingBlankLine(&kept);
    if (any && IsBlank(kept))
        kept.clear();
    if (removed)
        *removed = any;
    return kept;
}

DWORD RemoveDataSource(const std::string& path, std::string_view name)
{
    if (path.empty())
        return ERROR_FILE_NOT_FOUND;
    std::string text;
    DWORD rc = qv::files::ReadWholeFile(path, &text);
    if (rc == static_cast<DWORD>(ERROR_FILE_NOT_FOUND))
        return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS)
        return rc;
    bool removed = false;
    std::string rest = WithoutDataSource(text, name, &removed);
    if (!removed)
        return ERROR_SUCCESS;
    if (rest.empty())
        return qv::files::RemoveFile(path);
    return qv::files::ReplaceFile(path, rest, ".work", 0600);
}

} // namespace qv::uninstall
