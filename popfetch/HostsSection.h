#pragma once
// The text of a hosts file and Quorvex's marked section in it.
//
// The section is the lines from a begin marker to the first end marker after it; when several
// begin markers come before that end marker, the last one starts the section, so a stray marker
// stays an ordinary line. Between the markers, a line that begins with a digit and reads as
// "a.b.c.d name" is an entry; every other line there is dropped when the section is written
// again. Everything outside the section is kept byte for byte. Markers are recognised with CR LF
// or with LF alone, and the section is written with the line break the file already uses (CR LF
// for a new file).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct HostsEntry {
    std::array<std::uint8_t, 4> address{}; // in the order written, as the name service gives it
    std::string name;
};

class HostsSection {
public:
    static constexpr std::string_view kBeginMarker = "# --- Zantor Hosts file section begin (DO NOT EDIT!) ---";
    static constexpr std::string_view kEndMarker = "# --- Zantor Hosts file section end (DO NOT EDIT!) ---";

    // Takes the whole text of a hosts file and finds the section and its entries.
    explicit HostsSection(std::string text = {});

    const std::string& Text() const { return m_text; }
    bool HasSection() const { return m_found; }
    // The entries of the section as the file holds them, in file order.
    const std::vector<HostsEntry>& Entries() const { return m_entries; }

    // The file's text with the section holding entries: in place of the old section, or at the
    // end when there was none; no section at all (markers included) when entries is empty.
    std::string Compose(const std::vector<HostsEntry>& entries) const;

private:
    void Parse();
    std::string LineBreak() const;

    std::string m_text;
    bool m_found = false;
    std::size_t m_begin = 0; // the begin marker line's start
    std::size_t m_end = 0;   // just after the end marker line
    std::vector<HostsEntry> m_entries;
};
