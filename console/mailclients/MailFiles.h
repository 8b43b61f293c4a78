#pragma once
// Reading the mail programs' own files (settings files, preference files). They are outside
// input: every line is read with a fixed limit, and nothing in them is trusted as a length.

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace qv::console {

// True when path names an existing regular file (or a link to one).
bool MailFileExists(const std::string& path);

// Reads the next line into line without its line break ("\n", "\r\n" or a lone "\r" before
// "\n"); the characters past maxLength are read and dropped. False at the end of the input.
bool ReadBoundedLine(std::istream& in, std::string& line, std::size_t maxLength);

// dir, "/" and name; dir's own trailing "/" is not doubled.
std::string JoinMailPath(const std::string& dir, const std::string& name);

// The private-profile (".ini") reading the mail programs' settings files need. Section and key
// names compare without regard to case; blanks around names and values are dropped, and a value
// in matching double quotes loses them. The first matching section and key count. A file that
// cannot be read counts as empty.
class PrivateProfile {
public:
    // The longest line that is read whole (longer lines are cut), and the section buffer's size.
    static constexpr std::size_t kMaxLine = 16382;
    static constexpr std::size_t kSectionBufferSize = 16382;

    explicit PrivateProfile(std::string path);

    // The key's value cut to maxLength characters, or fallback when the section or key is
    // missing.
    std::string GetString(const std::string& section, const std::string& key, const std::string& fallback,
                          std::size_t maxLength) const;
    // The section's entries in file order ("key=value" and any other line but comments), as many
    // as a buffer of kSectionBufferSize characters holds with each entry's NUL and the closing
    // NUL. Empty when the section is missing or empty.
    std::vector<std::string> GetSection(const std::string& section) const;

private:
    // Walks the lines of the first section named section; false when there is none.
    template <class Visit>
    bool ForEachLineOf(const std::string& section, Visit visit) const;

    std::string m_path;
};

} // namespace qv::console
