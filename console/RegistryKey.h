#pragma once
// An open registry key that is closed when it goes out of scope, so that a key opened by the
// registry access layer is closed before an exception leaves the function.

#include "platform/registry/Registry.h"

namespace qv::console {

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() { Close(); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    HKEY* Out() { return &m_key; }
    HKEY Get() const { return m_key; }
    void Close()
    {
        if (m_key)
            RegCloseKey(m_key);
        m_key = nullptr;
    }

private:
    HKEY m_key = nullptr;
};

} // namespace qv::console
