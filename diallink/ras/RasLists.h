#pragma once
// Helpers every Remote Access library uses to check the caller's records and hand out lists.

#include "diallink/RasApi.h"

#include <cstring>
#include <string>
#include <vector>

namespace qv::ras {

// Copies text into a fixed field, cut to fit, always terminated.
template <std::size_t N>
void CopyField(char (&field)[N], const std::string& text)
{
    std::size_t n = text.size() < N ? text.size() : N - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// The text of a fixed field, which may lack its terminator.
template <std::size_t N>
std::string FieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// Hands a list out the Remote Access way: *cb gives the buffer's bytes and receives the bytes
// used (or needed), *count the number of records. The caller sets dwSize of the first record.
template <typename Record>
DWORD HandOutList(const std::vector<Record>& records, Record* buffer, DWORD* cb, DWORD* count)
{
    if (!cb || !count)
        return static_cast<DWORD>(ERROR_INVALID_PARAMETER);
    if (buffer && *cb >= sizeof(Record) && buffer[0].dwSize != sizeof(Record))
        return ERROR_INVALID_SIZE;
    const DWORD needed = static_cast<DWORD>(records.size() * sizeof(Record));
    *count = static_cast<DWORD>(records.size());
    if (!buffer || *cb < needed) {
        *cb = needed;
        return records.empty() && buffer ? 0 : ERROR_BUFFER_TOO_SMALL;
    }
    for (std::size_t i = 0; i < records.size(); ++i)
        buffer[i] = records[i];
    *cb = needed;
    return 0;
}

inline RASENTRYNAMEA EntryRecord(const std::string& name)
{
    RASENTRYNAMEA record{};
    record.dwSize = sizeof record;
    CopyField(record.szEntryName, name);
    return record;
}

inline RASCONNA ConnectionRecord(HRASCONN handle, const std::string& entry, const std::string& deviceType,
                                 const std::string& deviceName)
{
    RASCONNA record{};
    record.dwSize = sizeof record;
    record.hrasconn = handle;
    CopyField(record.szEntryName, entry);
    CopyField(record.szDeviceType, deviceType);
    CopyField(record.szDeviceName, deviceName);
    return record;
}

} // namespace qv::ras
