#include "platform/registry/RegHandles.h"

#include "platform/registry/RegNames.h"

namespace {

constinit RegistryKeyHandle g_roots[] = {
    {"HKEY_CLASSES_ROOT", {}, KEY_ALL_ACCESS, false},
    {"HKEY_CURRENT_USER", {}, KEY_ALL_ACCESS, false},
    {"HKEY_LOCAL_MACHINE", {}, KEY_ALL_ACCESS, false},
    {"HKEY_USERS", {}, KEY_ALL_ACCESS, false},
};

} // namespace

const HKEY HKEY_CLASSES_ROOT = &g_roots[0];
const HKEY HKEY_CURRENT_USER = &g_roots[1];
const HKEY HKEY_LOCAL_MACHINE = &g_roots[2];
const HKEY HKEY_USERS = &g_roots[3];

namespace qv::registry {

HKEY PredefinedKey(std::string_view root)
{
    for (RegistryKeyHandle& handle : g_roots)
        if (handle.root == root)
            return &handle;
    return nullptr;
}

bool RegHandleTable::IsPredefined(HKEY key)
{
    for (const RegistryKeyHandle& handle : g_roots)
        if (key == &handle)
            return true;
    return false;
}

bool RegHandleTable::IsValid(HKEY key) const
{
    return key && (IsPredefined(key) || m_open.contains(key));
}

HKEY RegHandleTable::Open(std::string_view root, std::vector<std::string> path, REGSAM access)
{
    auto handle = std::make_unique<RegistryKeyHandle>(RegistryKeyHandle{root, std::move(path), access, false});
    HKEY key = handle.get();
    m_open.emplace(key, std::move(handle));
    return key;
}

bool RegHandleTable::Close(HKEY key)
{
    return m_open.erase(key) > 0;
}

void RegHandleTable::MarkDeleted(std::string_view root, const std::vector<std::string>& path, bool belowOnly)
{
    for (auto& [key, handle] : m_open) {
        if (handle->root != root || handle->path.size() < path.size() + (belowOnly ? 1 : 0))
            continue;
        bool under = true;
        for (std::size_t i = 0; i < path.size() && under; ++i)
            under = NameEquals(handle->path[i], path[i]);
        if (under)
            handle->deleted = true;
    }
}

} // namespace qv::registry
