#include "popfetch/HostsSection.h"

#include "popfetch/TextFile.h"

#include <cctype>
#include <cstdio>

namespace {

using qv::files::LineAt;

// "a.b.c.d name": four numbers (each kept as one byte) and a name up to the next blank.
bool ParseEntry(std::string_view line, HostsEntry* entry)
{
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0])))
        return false;
    std::string copy(line);
    int a = 0, b = 0, c = 0, d = 0, used = 0;
    if (std::sscanf(copy.c_str(), "%d.%d.%d.%d%n", &a, &b, &c, &d, &used) != 4)
        return false;
    std::size_t start = copy.find_first_not_of(" \t", static_cast<std::size_t>(used));
    if (start == std::string::npos || start == static_cast<std::size_t>(used))
        return false;
    std::size_t stop = copy.find_first_of(" \t\r", start);
    entry->address = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c),
                      static_cast<std::uint8_t>(d)};
    entry->name = copy.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
    return true;
}

} // namespace

HostsSection::HostsSection(std::string text)
    : m_text(std::move(text))
{
    Parse();
}

void HostsSection::Parse()
{
    bool open = false;
    std::size_t begin = 0;
    for (std::size_t pos = 0, next = 0; pos < m_text.size(); pos = next) {
        std::string_view line = LineAt(m_text, pos, &next);
        bool complete = next > pos && m_text[next - 1] == '\n';
        if (line == kBeginMarker && complete) {
            open = true;
            begin = pos;
        } else if (open && line == kEndMarker && complete) {
            m_found = true;
            m_begin = begin;
            m_end = next;
            break;
        }
    }
    if (!m_found)
        return;
    std::size_t next = 0;
    LineAt(m_text, m_begin, &next);
    for (std::size_t pos = next; pos < m_end; pos = next) {
        HostsEntry entry;
        if (ParseEntry(LineAt(m_text, pos, &next), &entry))
            m_entries.push_back(std::move(entry));
    }
}

std::string HostsSection::LineBreak() const
{
    std::size_t from = m_found ? m_begin : 0;
    std::size_t lf = m_text.find('\n', from);
    if (lf == std::string::npos)
        return "\r\n";
    return lf > 0 && m_text[lf - 1] == '\r' ? "\r\n" : "\n";
}

std::string HostsSection::Compose(const std::vector<HostsEntry>& entries) const
{
    std::string section;
    if (!entries.empty()) {
        const std::string eol = LineBreak();
        section = std::string(kBeginMarker) + eol;
        char address[16];
        for (const HostsEntry& e : entries) {
            std::snprintf(address, sizeof address, "%d.%d.%d.%d", e.address[0], e.address[1], e.address[2],
                          e.address[3]);
            section += address + (" " + e.name) + eol;
        }
        section += std::string(kEndMarker) + eol;
    }
    if (m_found)
        return m_text.substr(0, m_begin) + section + m_text.substr(m_end);
    std::string text = m_text;
    if (!section.empty() && !text.empty() && !text.ends_with('\n'))
        text += LineBreak(); // the user's last line must not run into the begin marker
    return text + section;
}
