#include "console/RegistryBatch.h"

#include "console/SystemErrorText.h"
#include "platform/registry/Registry.h"

#include <cstdio>

namespace qv::console {

namespace {

// A name in the store's text form: in double quotes, with '"' and '\' escaped.
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

void RegistryBatch::SetDword(const std::string& key, const std::string& name, DWORD value)
{
    char data[16];
    std::snprintf(data, sizeof data, "dword:%08x", static_cast<unsigned>(value));
    m_values.push_back({key, name, data});
}

void RegistryBatch::SetFlag(const std::string& key, const std::string& name, bool on)
{
    m_values.push_back({key, name, on ? "hex:01" : "hex:00"});
}

LONG RegistryBatch::Commit(std::string* why) const
{
    std::string text = "REGEDIT4\n";
    const std::string* open = nullptr;
    for (const Value& value : m_values) {
        if (!open || *open != value.key) {
            text += "\n[HKEY_LOCAL_MACHINE\\" + value.key + "]\n";
            open = &value.key;
        }
        text += Quoted(value.name) + "=" + value.data + "\n";
    }
    std::string error;
    const LONG rc = qv::registry::ImportText(text, &error);
    if (rc != ERROR_SUCCESS && why)
        *why = error.empty() ? ErrorText(rc) : error;
    return rc;
}

} // namespace qv::console
