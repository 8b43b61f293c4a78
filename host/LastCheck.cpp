#include "host/LastCheck.h"

#include "mailstore/ProductRegistry.h"
#include "platform/registry/Registry.h"

#include <cstdio>

namespace qv::host {

namespace {

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

std::string FormatLastCheck(const std::tm& local)
{
    int hour12 = local.tm_hour % 12;
    if (hour12 == 0)
        hour12 = 12;
    const int month = local.tm_mon >= 0 && local.tm_mon < 12 ? local.tm_mon : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d %s %02d-%s-%04d", hour12, local.tm_min, local.tm_sec,
                  local.tm_hour < 12 ? "AM" : "PM", local.tm_mday, kMonths[month], local.tm_year + 1900);
    return text;
}

namespace {

bool WriteServicesString(const char* name, const std::string& text)
{
    const std::string keyPath = std::string(qv::kProductKeyPath) + "\\Services";
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    LONG rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

} // namespace

bool WriteLastCheck()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return WriteServicesString("LastCheck", FormatLastCheck(local));
}

bool WriteLastCheckFailure(const std::string& text)
{
    return WriteServicesString("LastCheckFailure", text);
}

} // namespace qv::host
