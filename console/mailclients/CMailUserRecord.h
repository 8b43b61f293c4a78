#pragma once
// CMailUserRecord: one user of a mail program (a profile, personality, account or per-user key)
// as the console reads it from the program's own settings. Every field is a text of at most
// kMailFieldMaxLength characters; a longer text is cut when it is stored, so a record read from
// outside data never grows beyond the fixed size the registry image and the pages expect.

#include <array>
#include <cstddef>
#include <string>

namespace qv::console {

// The longest text a field keeps (the fields were 256-character buffers with a terminator).
inline constexpr std::size_t kMailFieldMaxLength = 255;

class CMailUserRecord {
public:
    // The fields in their stored order; the two spare fields are always empty.
    enum Field : std::size_t {
        kProfileKey,   // identifies the user within the program; subkey name under "Users"
        kAccountName,  // POP3 user name
        kPassword,     // only the registry image fills it; never read from a mail program
        kPopServer,    // POP3 server as the program has it (or as saved in the image)
        kSenderName,   // display or sender name
        kSpare1,
        kSpare2,
        kFieldCount
    };

    // A new record has every field empty; copies copy every field.
    CMailUserRecord() = default;

    const std::string& Get(Field field) const { return m_fields[field]; }
    // Stores text (null counts as empty), cut to kMailFieldMaxLength characters.
    void Set(Field field, const char* text);
    void Set(Field field, const std::string& text) { Set(field, text.c_str()); }

    const std::string& ProfileKey() const { return m_fields[kProfileKey]; }
    const std::string& AccountName() const { return m_fields[kAccountName]; }
    const std::string& Password() const { return m_fields[kPassword]; }
    const std::string& PopServer() const { return m_fields[kPopServer]; }
    const std::string& SenderName() const { return m_fields[kSenderName]; }

private:
    std::array<std::string, kFieldCount> m_fields;
};

} // namespace qv::console
