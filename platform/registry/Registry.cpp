// The Reg* functions: each takes the process's registry mutex, checks its handle, and reads the
// in-memory tree (RegStore::Load) or changes the store (RegStore::Update).

#include "platform/registry/Registry.h"

#include "platform/registry/RegContext.h"
#include "platform/registry/RegNames.h"

#include <algorithm>
#include <cstring>
#include <functional>

using qv::registry::RegContext;
using qv::registry::RegKey;
using qv::registry::RegValue;

namespace {

using Lock = std::lock_guard<std::mutex>;
using Path = std::vector<std::string>;

// Deleting a key is a change like any other: it needs a right to change keys.
constexpr REGSAM kChangeRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
constexpr std::size_t kFileTimeSize = 8; // what lastWriteTime points to

std::string_view Text(const char* s)
{
    return s ? std::string_view(s) : std::string_view();
}

Path Join(const Path& a, const Path& b)
{
    Path joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

bool StorablePath(const Path& path)
{
    for (const std::string& name : path)
        if (!qv::registry::StorableName(name))
            return false;
    return true;
}

template <class Top>
auto Resolve(Top& top, HKEY handle) -> decltype(top.Find(handle->path))
{
    auto* root = top.Find(handle->root);
    return root ? root->Find(handle->path) : nullptr;
}

// Checks the handle and finds its key in the current tree.
LONG ReadKey(RegContext& c, HKEY handle, const RegKey** key)
{
    if (!c.handles.IsValid(handle))
        return ERROR_INVALID_HANDLE;
    if (handle->deleted)
        return ERROR_KEY_DELETED;
    if (LONG rc = c.store.Load(); rc != ERROR_SUCCESS)
        return rc;
    *key = Resolve(c.store.Tree(), handle);
    return *key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// Checks the handle and its rights, then applies edit to its key in a store change.
LONG EditKey(RegContext& c, HKEY handle, REGSAM rights, const std::function<LONG(RegKey&, bool*)>& edit)
{
    if (!c.handles.IsValid(handle))
        return ERROR_INVALID_HANDLE;
    if (handle->deleted)
        return ERROR_KEY_DELETED;
    if (!(handle->access & rights))
        return ERROR_ACCESS_DENIED;
    return c.store.Update([&](RegKey& top, bool* changed) {
        RegKey* key = Resolve(top, handle);
        return key ? edit(*key, changed) : ERROR_KEY_DELETED;
    });
}

// Copies a name with its terminator; *size is the buffer's size in, the name's length out,
// or the size needed (with the terminator) when the buffer is too small.
LONG CopyName(const std::string& name, char* buffer, DWORD* size)
{
    if (*size <= name.size()) {
        *size = static_cast<DWORD>(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = 0;
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// RegQueryValueExA's data rules: no buffer, the size; a small buffer, ERROR_MORE_DATA and
// the size; a string without its terminator gets one when the buffer has room.
LONG CopyData(const RegValue& v, DWORD* type, BYTE* data, DWORD* dataSize)
{
    if (type)
        *type = v.type;
    const auto size = static_cast<DWORD>(v.data.size());
    if (!data) {
        if (dataSize)
            *dataSize = size;
        return ERROR_SUCCESS;
    }
    if (*dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    if (size > 0)
        std::memcpy(data, v.data.data(), size);
    const bool text = v.type == REG_SZ || v.type == REG_EXPAND_SZ;
    if (text && (size == 0 || v.data.back() != 0) && *dataSize > size)
        data[size] = 0;
    *dataSize = size;
    return ERROR_SUCCESS;
}

void NoClassNoTime(char* className, DWORD* classSize, void* lastWriteTime)
{
    if (classSize) {
        if (className && *classSize > 0)
            className[0] = 0;
        *classSize = 0;
    }
    if (lastWriteTime)
        std::memset(lastWriteTime, 0, kFileTimeSize);
}

} // namespace

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD /*options*/, REGSAM access, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    RegContext& c = RegContext::Get();
    Lock lock(c.mutex);
    const RegKey* parent = nullptr;
    if (LONG rc = ReadKey(c, key, &parent); rc != ERROR_SUCCESS)
        return rc;
    const Path sub = qv::registry::SplitKeyPath(Text(subKey));
    if (!parent->Find(sub))
        return ERROR_FILE_NOT_FOUND;
    *result = c.handles.Open(key->root, Join(key->path, sub), access);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD /*reserved*/, char* /*className*/, DWORD /*options*/,
                     REGSAM access, void* /*security*/, PHKEY result, DWORD* disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    const Path sub = qv::registry::SplitKeyPath(Text(subKey));
    if (!StorablePath(sub))
        return ERROR_INVALID_PARAMETER;
    RegContext& c = RegContext::Get();
    Lock lock(c.mutex);
    const RegKey* parent = nullptr;
    if (LONG rc = ReadKey(c, key, &parent); rc != ERROR_SUCCESS)
        return rc;
    bool created = false;
    if (!parent->Find(sub)) {
        const LONG rc = EditKey(c, key, KEY_CREATE_SUB_KEY, [&](RegKey& k, bool* changed) {
            k.CreatePath(sub, &created);
            *changed = created;
            return ERROR_SUCCESS;
        });
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = c.handles.Open(key->root, Join(key->path, sub), access);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    RegContext& c = RegContext::Get();
    Lock lock(c.mutex);
    if (c.handles.IsPredefined(key) || c.handles.Close(key))
        return ERROR_SUCCESS;
    return ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* /*reserved*/, DWORD* type, BYTE* data, DWORD* dataSize)
{
    if (data && !dataSize)
        return ERROR_INVALID_PARAMETER;
    RegContext& c = RegContext::Get();
    Lock lock(c.mutex);
    const RegKey* k = nullptr;
    if (LONG rc = ReadKey(c, key, &k); rc != ERROR_SUCCESS)
        return rc;
    const RegValue* v = k->FindValue(Text(valueName));
    return v ? CopyData(*v, type, data, dataSize) : ERROR_FILE_NOT_FOUND;
}

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD /*reserved*/, DWORD type, const BYTE* data, DWORD dataSize)
{
    if ((!data && dataSize > 0) || !qv::registry::StorableName(Text(valueName)))
        return ERROR_INVALID_PARAMETER;
    const std::vector<BYTE> bytes(data, data + dataSize);
    RegContext& c = RegContext::Get();
    Lock lock(c.mutex);
    return EditKey(c, key, KEY_SET_VALUE, [&](RegKey& k, bool* changed) {
        *changed = k.SetValue(Text(valueName), type, bytes);
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValueA(HKEY key, const char* valueName)
{
    RegContext& c = RegContext::Get();
    Lock lock(c.mutex);
    return EditKey(c, key, KEY_SET_VALUE, [&](RegKey& k, bool* changed) {
        *changed = k.RemoveValue(Text(valueName));
        return *changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegDeleteKeyA(HKEY key, const char* subKey)
{
    const Path sub = qv::registry::SplitKeyPath(Text(subKey));
    if (sub.empty())
        return ERROR_INVALID_PARAMETER;
    RegContext& c = RegContext::Get();
    Lock lock(c.mutex);
    const LONG rc = EditKey(c, key, kChangeRights, [&](RegKey& k, bool* changed) {
        RegKey* parent = k.Find(Path(sub.begin(), sub.end() - 1));
        const RegKey* target = parent ? parent->Find(sub.back()) : nullptr;
        if (!target)
            return ERROR_FILE_NOT_FOUND;
        if (target->SubKeyCount() > 0)
            return ERROR_ACCESS_DENIED;
        *changed = parent->Remove(sub.back());
        return ERROR_SUCCESS;
    });
    if (rc == ERROR_SUCCESS)
        c.handles.MarkDeleted(key->root, Join(key->path, sub), false);
    return rc;
}

LONG RegDeleteTreeA(HKEY key, const char* subKey)
{
    const Path sub = qv::registry::SplitKeyPath(Text(subKey));
    RegContext& c = RegContext::Get();
    Lock lock(c.mutex);
    const LONG rc = EditKey(c, key, kChangeRights, [&](RegKey& k, bool* changed) {
        if (sub.empty()) {
            *changed = k.Clear();
            return ERROR_SUCCESS;
        }
        RegKey* parent = k.Find(Path(sub.begin(), sub.end() - 1));
        *changed = parent && parent->Remove(sub.back());
        return *changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (rc == ERROR_SUCCESS)
        c.handles.MarkDeleted(key->root, Join(key->path, sub), sub.empty());
    return rc;
}

LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* /*reserved*/, char* className,
                   DWORD* classSize, void* lastWriteTime)
{
    if (!name || !nameSize)
        return ERROR_INVALID_PARAMETER;
    RegContext& c = RegContext::Get();
    Lock lock(c.mutex);
    const RegKey* k = nullptr;
    if (LONG rc = ReadKey(c, key, &k); rc != ERROR_SUCCESS)
        return rc;
    if (index >= k->SubKeyCount())
        return ERROR_NO_MORE_ITEMS;
    if (LONG rc = CopyName(k->SubKeyAt(index).Name(), name, nameSize); rc != ERROR_SUCCESS)
        return rc;
    NoClassNoTime(className, classSize, lastWriteTime);
    return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY key, DWORD index, char* valueName, DWORD* valueNameSize, DWORD* /*reserved*/, DWORD* type,
                   BYTE* data, DWORD* dataSize)
{
    if (!valueName || !valueNameSize || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    RegContext& c = RegContext::Get();
    Lock lock(c.mutex);
    const RegKey* k = nullptr;
    if (LONG rc = ReadKey(c, key, &k); rc != ERROR_SUCCESS)
        return rc;
    if (index >= k->Values().size())
        return ERROR_NO_MORE_ITEMS;
    const RegValue& v = k->Values()[index];
    if (LONG rc = CopyName(v.name, valueName, valueNameSize); rc != ERROR_SUCCESS)
        return rc;
    return CopyData(v, type, data, dataSize);
}

LONG RegQueryInfoKeyA(HKEY key, char* className, DWORD* classSize, DWORD* /*reserved*/, DWORD* subKeys,
                      DWORD* maxSubKeyLen, DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen,
                      DWORD* maxValueLen, DWORD* securityDescriptor, void* lastWriteTime)
{
    RegContext& c = RegContext::Get();
    Lock lock(c.mutex);
    const RegKey* k = nullptr;
    if (LONG rc = ReadKey(c, key, &k); rc != ERROR_SUCCESS)
        return rc;
    std::size_t longestKey = 0, longestName = 0, largestData = 0;
    for (std::size_t i = 0; i < k->SubKeyCount(); ++i)
        longestKey = std::max(longestKey, k->SubKeyAt(i).Name().size());
    for (const RegValue& v : k->Values()) {
        longestName = std::max(longestName, v.name.size());
        largestData = std::max(largestData, v.data.size());
    }
    auto put = [](DWORD* out, std::size_t n) {
        if (out)
            *out = static_cast<DWORD>(n);
    };
    put(subKeys, k->SubKeyCount());
    put(maxSubKeyLen, longestKey);
    put(maxClassLen, 0);
    put(values, k->Values().size());
    put(maxValueNameLen, longestName);
    put(maxValueLen, largestData);
    put(securityDescriptor, 0);
    NoClassNoTime(className, classSize, lastWriteTime);
    return ERROR_SUCCESS;
}
