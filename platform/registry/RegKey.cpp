#include "platform/registry/RegKey.h"

#include "platform/registry/RegNames.h"

#include <algorithm>

namespace qv::registry {

RegKey::RegKey(std::string name) : m_name(std::move(name)) {}

std::unique_ptr<RegKey> RegKey::NewTop()
{
    auto top = std::make_unique<RegKey>(std::string());
    for (std::string_view root : kRootNames) {
        bool created = false;
        top->CreatePath({std::string(root)}, &created);
    }
    return top;
}

std::size_t RegKey::LowerBound(std::string_view name) const
{
    auto it = std::lower_bound(m_subKeys.begin(), m_subKeys.end(), name,
                               [](const std::unique_ptr<RegKey>& k, std::string_view n) { return NameLess(k->m_name, n); });
    return static_cast<std::size_t>(it - m_subKeys.begin());
}

RegKey* RegKey::Find(std::string_view name)
{
    const std::size_t at = LowerBound(name);
    if (at < m_subKeys.size() && NameEquals(m_subKeys[at]->m_name, name))
        return m_subKeys[at].get();
    return nullptr;
}

const RegKey* RegKey::Find(std::string_view name) const
{
    return const_cast<RegKey*>(this)->Find(name);
}

RegKey* RegKey::Find(const std::vector<std::string>& path)
{
    RegKey* key = this;
    for (const std::string& name : path) {
        key = key->Find(name);
        if (!key)
            return nullptr;
    }
    return key;
}

const RegKey* RegKey::Find(const std::vector<std::string>& path) const
{
    return const_cast<RegKey*>(this)->Find(path);
}

RegKey& RegKey::CreatePath(const std::vector<std::string>& path, bool* created)
{
    *created = false;
    RegKey* key = this;
    for (const std::string& name : path) {
        const std::size_t at = key->LowerBound(name);
        if (at < key->m_subKeys.size() && NameEquals(key->m_subKeys[at]->m_name, name)) {
            key = key->m_subKeys[at].get();
            continue;
        }
        auto it = key->m_subKeys.insert(key->m_subKeys.begin() + static_cast<std::ptrdiff_t>(at),
                                        std::make_unique<RegKey>(name));
        key = it->get();
        *created = true;
    }
    return *key;
}

bool RegKey::Remove(std::string_view name)
{
    const std::size_t at = LowerBound(name);
    if (at >= m_subKeys.size() || !NameEquals(m_subKeys[at]->m_name, name))
        return false;
    m_subKeys.erase(m_subKeys.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

bool RegKey::Clear()
{
    const bool had = !m_values.empty() || !m_subKeys.empty();
    m_values.clear();
    m_subKeys.clear();
    return had;
}

const RegValue* RegKey::FindValue(std::string_view name) const
{
    for (const RegValue& v : m_values)
        if (NameEquals(v.name, name))
            return &v;
    return nullptr;
}

bool RegKey::SetValue(std::string_view name, DWORD type, std::vector<BYTE> data)
{
    auto* existing = const_cast<RegValue*>(FindValue(name));
    if (!existing) {
        m_values.push_back(RegValue{std::string(name), type, std::move(data)});
        return true;
    }
    if (existing->type == type && existing->data == data)
        return false;
    existing->type = type;
    existing->data = std::move(data);
    return true;
}

bool RegKey::RemoveValue(std::string_view name)
{
    auto it = std::find_if(m_values.begin(), m_values.end(), [&](const RegValue& v) { return NameEquals(v.name, name); });
    if (it == m_values.end())
        return false;
    m_values.erase(it);
    return true;
}

} // namespace qv::registry
