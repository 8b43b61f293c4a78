#include "host/SystemMessageText.h"

#include "diallink/ras/RasErrorText.h"
#include "platform/com/Com.h"
#include "platform/sock/Winsock.h"

namespace {

struct MessageEntry {
    DWORD code;
    const char* text;
};

// Results of component creation and of the components' own operations.
constexpr MessageEntry kResultTexts[] = {
    {static_cast<DWORD>(E_NOTIMPL), "The operation is not implemented."},
    {static_cast<DWORD>(E_NOINTERFACE), "The object does not support the interface asked for."},
    {static_cast<DWORD>(E_POINTER), "A required pointer was not given."},
    {static_cast<DWORD>(E_ABORT), "The operation was aborted."},
    {static_cast<DWORD>(E_FAIL), "The operation failed for an unspecified reason."},
    {static_cast<DWORD>(E_UNEXPECTED), "An unexpected failure occurred."},
    {static_cast<DWORD>(CLASS_E_NOAGGREGATION), "This class cannot be created as part of an aggregate."},
    {static_cast<DWORD>(CLASS_E_CLASSNOTAVAILABLE), "The class factory does not offer the requested class."},
    {static_cast<DWORD>(REGDB_E_CLASSNOTREG), "The class is not registered."},
    {static_cast<DWORD>(CO_E_ERRORINDLL), "The component library does not provide its class objects."},
    {static_cast<DWORD>(CO_E_OBJNOTREG), "The object is not registered."},
    {static_cast<DWORD>(CO_E_CLASSSTRING), "The class identifier or program name is invalid."},
};

// Win32 error numbers, also when wrapped in a result.
constexpr MessageEntry kWin32Texts[] = {
    {ERROR_FILE_NOT_FOUND, "The file or registry entry was not found."},
    {ERROR_PATH_NOT_FOUND, "The path was not found."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "There is not enough memory to carry out this operation."},
    {ERROR_OUTOFMEMORY, "There is not enough memory to complete this operation."},
    {ERROR_INVALID_PASSWORD, "The password is not correct."},
    {ERROR_INVALID_PARAMETER, "A parameter is not correct."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_MOD_NOT_FOUND, "The library could not be found."},
    {ERROR_PROC_NOT_FOUND, "The library does not provide the procedure asked for."},
    {ERROR_SERVICE_REQUEST_TIMEOUT, "The service did not answer in time."},
    {ERROR_CANCELLED, "The operation was cancelled by the user."},
    {ERROR_NO_SUCH_USER, "The user name does not exist."},
    {ERROR_TIMEOUT, "The operation did not finish in time."},
};

const char* Find(const MessageEntry* first, const MessageEntry* last, DWORD code)
{
    for (const MessageEntry* e = first; e != last; ++e) {
        if (e->code == code)
            return e->text;
    }
    return nullptr;
}

std::string Win32Text(DWORD code)
{
    if (const char* text = Find(std::begin(kWin32Texts), std::end(kWin32Texts), code))
        return text;
    if (const char* text = WinsockErrorText(static_cast<int>(code)))
        return text;
    char ras[256];
    if (qv::ras::ErrorText(code, ras, sizeof ras) == ERROR_SUCCESS) // 600 to 753, dial-up
        return ras;
    return {};
}

} // namespace

namespace qv {

std::string SystemMessageText(HRESULT code)
{
    DWORD value = static_cast<DWORD>(code);
    if (const char* text = Find(std::begin(kResultTexts), std::end(kResultTexts), value))
        return text;
    if ((value & 0xFFFF0000u) == 0x80070000u) // a Win32 error as a result
        return Win32Text(value & 0xFFFFu);
    if (code > 0)
        return Win32Text(value);
    return {};
}

} // namespace qv
