// The registry functions of Quorvex's own: the store's path and problem, keys by full path,
// and .reg text import and export.

#include "platform/registry/Registry.h"

#include "platform/registry/RegContext.h"
#include "platform/registry/RegNames.h"
#include "platform/registry/RegScript.h"
#include "platform/registry/RegTextReader.h"
#include "platform/registry/RegTextWriter.h"

namespace qv::registry {

namespace {

using Lock = std::lock_guard<std::mutex>;

// Splits a full key path; false when it does not start with a root's name.
bool SplitFullPath(const std::string& keyPath, std::string_view* root, std::vector<std::string>* below)
{
    std::vector<std::string> names = SplitKeyPath(keyPath);
    const auto canonical = names.empty() ? std::nullopt : CanonicalRootName(names[0]);
    if (!canonical)
        return false;
    *root = *canonical;
    below->assign(names.begin() + 1, names.end());
    return true;
}

} // namespace

std::string StorePath()
{
    return DefaultStorePath();
}

std::string StoreError()
{
    RegContext& c = RegContext::Get();
    Lock lock(c.mutex);
    return c.store.Error();
}

LONG OpenPath(const std::string& keyPath, REGSAM access, PHKEY result)
{
    std::string_view root;
    std::vector<std::string> below;
    if (!SplitFullPath(keyPath, &root, &below)) {
        if (result)
            *result = nullptr;
        return ERROR_INVALID_PARAMETER;
    }
    std::string sub;
    for (const std::string& name : below)
        sub += (sub.empty() ? "" : "\\") + name;
    return RegOpenKeyExA(PredefinedKey(root), sub.c_str(), 0, access, result);
}

LONG ImportText(const std::string& text, std::string* error)
{
    RegScript script;
    RegTextError problem;
    if (!ReadRegText(text, &script, &problem, &kImportLimits)) {
        if (error)
            *error = "line " + std::to_string(problem.line) + ": " + problem.message;
        return ERROR_INVALID_PARAMETER;
    }
    RegContext& c = RegContext::Get();
    Lock lock(c.mutex);
    std::vector<std::vector<std::string>> deleted;
    const LONG rc = c.store.Update([&](RegKey& top, bool* changed) {
        *changed = ApplyRegScript(script, top, &deleted);
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) {
        if (error)
            *error = c.store.Error();
        return rc;
    }
    for (const auto& path : deleted)
        c.handles.MarkDeleted(path[0], std::vector<std::string>(path.begin() + 1, path.end()), false);
    if (error)
        error->clear();
    return ERROR_SUCCESS;
}

LONG ExportText(const std::string& keyPath, std::string* text)
{
    if (!text)
        return ERROR_INVALID_PARAMETER;
    std::string_view root;
    std::vector<std::string> below;
    if (!keyPath.empty() && !SplitFullPath(keyPath, &root, &below))
        return ERROR_INVALID_PARAMETER;
    RegContext& c = RegContext::Get();
    Lock lock(c.mutex);
    if (LONG rc = c.store.Load(); rc != ERROR_SUCCESS)
        return rc;
    if (keyPath.empty()) {
        *text = StoreText(c.store.Tree());
        return ERROR_SUCCESS;
    }
    const RegKey* key = c.store.Tree().Find(root);
    std::string path(root);
    for (const std::string& name : below) {
        key = key->Find(name);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        path += '\\' + key->Name();
    }
    *text = WriteRegKey(*key, path);
    return ERROR_SUCCESS;
}

} // namespace qv::registry
