#include "webmail/ProductSettings.h"

#include "mailstore/ProductRegistry.h"
#include "platform/registry/Registry.h"

#include <cstring>

BYTE ProductSettings::ReadByte(const char* name, BYTE defaultValue) const
{
    DWORD type = REG_NONE;
    std::string bytes;
    if (qv::ReadProductValue(name, &type, &bytes) != ERROR_SUCCESS || type != REG_BINARY || bytes.size() != 1)
        return defaultValue;
    return static_cast<BYTE>(bytes[0]);
}

DWORD ProductSettings::ReadDword(const char* name, DWORD defaultValue) const
{
    DWORD type = REG_NONE;
    std::string bytes;
    if (qv::ReadProductValue(name, &type, &bytes) != ERROR_SUCCESS || type != REG_DWORD ||
        bytes.size() != sizeof(DWORD))
        return defaultValue;
    DWORD value = 0;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

const char* ProductSettings::InstallDirectory()
{
    if (!m_installDirectory) {
        std::string folder;
        m_installDirectory = qv::ReadProductString("Install Directory", &folder) ? folder : std::string();
    }
    return m_installDirectory->empty() ? nullptr : m_installDirectory->c_str();
}
