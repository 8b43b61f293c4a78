#include "console/SystemErrorText.h"

#include "host/SystemMessageText.h"

#include <cstdio>
#include <iterator>

namespace qv::console {

namespace {

struct ErrorEntry {
    LONG code;
    const char* text;
};

// What the registry store and the shell answer beyond the texts the host knows.
constexpr ErrorEntry kConsoleTexts[] = {
    {13, "The data is invalid."},
    {ERROR_MORE_DATA, "More data is available."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_BADDB, "The configuration registry database is corrupt."},
    {ERROR_BADKEY, "The configuration registry key is invalid."},
    {ERROR_CANTOPEN, "The configuration registry key could not be opened."},
    {ERROR_CANTREAD, "The configuration registry key could not be read."},
    {ERROR_CANTWRITE, "The configuration registry key could not be written."},
    {ERROR_KEY_DELETED, "Illegal operation attempted on a registry key that has been marked for deletion."},
    {1155, "No application is associated with the specified file for this operation."},
};

} // namespace

std::string ErrorText(HRESULT code)
{
    std::string text = qv::SystemMessageText(code);
    if (!text.empty())
        return text;
    for (const ErrorEntry& entry : kConsoleTexts) {
        if (entry.code == code)
            return entry.text;
    }
    char number[40];
    if (code < 0)
        std::snprintf(number, sizeof number, "Error 0x%08X.", static_cast<unsigned>(code));
    else
        std::snprintf(number, sizeof number, "Error %d.", static_cast<int>(code));
    return number;
}

} // namespace qv::console
