#include "platform/inet/CallerBuffer.h"

#include <cstring>

namespace qv::inet {

DWORD CopyText(std::string_view text, void* buffer, DWORD* length)
{
    if (!buffer || *length < text.size() + 1) {
        *length = static_cast<DWORD>(text.size() + 1);
        return ERROR_INSUFFICIENT_BUFFER;
    }
    std::memcpy(buffer, text.data(), text.size());
    static_cast<char*>(buffer)[text.size()] = '\0';
    *length = static_cast<DWORD>(text.size());
    return 0;
}

DWORD CopyDword(DWORD value, void* buffer, DWORD* length)
{
    if (!buffer || *length < sizeof value) {
        *length = sizeof value;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    std::memcpy(buffer, &value, sizeof value);
    *length = sizeof value;
    return 0;
}

BOOL SetResult(DWORD error)
{
    SetLastError(error);
    return error == 0 ? TRUE : FALSE;
}

} // namespace qv::inet
