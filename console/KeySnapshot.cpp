#include "console/KeySnapshot.h"

#include "platform/registry/Registry.h"

namespace qv::console {

namespace {

constexpr const char* kRoot = "HKEY_LOCAL_MACHINE\\";

} // namespace

KeySnapshot::KeySnapshot(std::string keyPath) : m_path(kRoot + std::move(keyPath))
{
    const LONG rc = qv::registry::ExportText(m_path, &m_text);
    if (rc == ERROR_FILE_NOT_FOUND)
        m_text.clear();
    m_taken = rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

bool KeySnapshot::Restore() const
{
    if (!m_taken)
        return false;
    // The key goes, then comes back as it was, in one change of the store.
    std::string text = "REGEDIT4\n\n[-";
    text.append(m_path).append("]\n");
    if (const std::size_t body = m_text.find('['); body != std::string::npos)
        text.append("\n").append(m_text, body);
    std::string error;
    return qv::registry::ImportText(text, &error) == ERROR_SUCCESS;
}

} // namespace qv::console
