#pragma once
// A Windows profile file ("ini" file) read whole from disk: sections "[name]" holding lines
// "name=value". It is read afresh by every Load, so a file just replaced is never seen stale.
//
// Reading rules: lines end with LF or CR LF; blanks and tabs around names, values and section
// names are dropped; lines that begin with ";" and lines before the first section are ignored; a
// value enclosed in double quotes loses them. Section and value names compare without regard
// to ASCII case; when a name occurs twice, the first one counts.

#include "platform/wintypes.h"

#include <string>
#include <utility>
#include <vector>

namespace qv::upgrade {

// Files above this size are not profile files Quorvex reads (ERROR_FILE_TOO_LARGE).
inline constexpr std::size_t kMaxProfileBytes = 1024 * 1024;
inline constexpr DWORD kErrorFileTooLarge = 223;

class ProfileFile {
public:
    using Entry = std::pair<std::string, std::string>; // name, value (a line without "=": name only)

    // ERROR_SUCCESS, a file error (ERROR_FILE_NOT_FOUND, ...), or kErrorFileTooLarge for a file
    // above kMaxProfileBytes. On failure the object is empty.
    [[nodiscard]] DWORD Load(const std::string& path);
    void LoadText(std::string_view text);

    // The section names in the order of the file, each once.
    const std::vector<std::string>& SectionNames() const { return m_names; }
    // The entries of a section, in order; null when there is no such section.
    const std::vector<Entry>* Section(std::string_view name) const;
    // The value of name in section; false when either is missing.
    bool GetString(std::string_view section, std::string_view name, std::string* value) const;

private:
    // The index of a section in m_names, or -1.
    int IndexOf(std::string_view name) const;

    std::vector<std::string> m_names;
    std::vector<std::vector<Entry>> m_sections; // parallel to m_names
};

// Compares two ASCII texts without regard to case.
bool EqualNoCase(std::string_view a, std::string_view b);

} // namespace qv::upgrade
