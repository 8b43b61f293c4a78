#include "platform/version/VersionRecord.h"

#include "platform/version/ElfNotes.h"

namespace qv::version {

const std::string* VersionRecord::Find(std::string_view name) const
{
    for (const auto& entry : entries) {
        if (entry.first == name)
            return &entry.second;
    }
    return nullptr;
}

bool ParseVersionNote(std::string_view descriptor, VersionRecord* record)
{
    record->entries.clear();
    // Takes the text up to the next NUL; false when there is none.
    auto next = [&descriptor](std::string_view* text) {
        std::size_t end = descriptor.find('\0');
        if (end == std::string_view::npos)
            return false;
        *text = descriptor.substr(0, end);
        descriptor.remove_prefix(end + 1);
        return true;
    };
    for (;;) {
        std::string_view name, value;
        if (!next(&name))
            return false;
        if (name.empty())
            return true;
        if (!next(&value))
            return false;
        record->entries.emplace_back(name, value);
    }
}

DWORD ReadVersionRecord(const std::string& path, VersionRecord* record)
{
    record->entries.clear();
    std::string descriptor;
    DWORD rc = detail::FindElfNote(path, kVersionNoteOwner, kVersionNoteType, kMaxNoteBytes, &descriptor);
    if (rc != ERROR_SUCCESS)
        return rc;
    return ParseVersionNote(descriptor, record) ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

bool ParseVersion(std::string_view text, DWORD* high, DWORD* low)
{
    DWORD part[4] = {};
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != '.')
                return false;
            ++pos;
        }
        std::size_t start = pos;
        DWORD value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + static_cast<DWORD>(text[pos] - '0');
            if (value > 0xFFFF)
                return false;
            ++pos;
        }
        if (pos == start)
            return false;
        part[i] = value;
    }
    *high = part[0] << 16 | part[1];
    *low = part[2] << 16 | part[3];
    return true;
}

} // namespace qv::version
