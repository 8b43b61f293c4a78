// Per-module string tables, registered by each module from its own compiled-in entries.

#include "platform/resources/Resources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// What a module handle of this layer points to. The handle is the address of the module's
// record; records live for the whole process.
struct StringModule {
    std::string name;
    std::map<UINT, const char*> strings; // texts owned by the registering module
};

struct Tables {
    std::mutex mutex;
    std::vector<std::unique_ptr<StringModule>> modules;

    StringModule* ByName(const std::string& name)
    {
        for (auto& m : modules)
            if (m->name == name)
                return m.get();
        return nullptr;
    }
    StringModule* ByHandle(HINSTANCE handle)
    {
        for (auto& m : modules)
            if (reinterpret_cast<HINSTANCE>(m.get()) == handle)
                return m.get();
        return nullptr;
    }
};

Tables& AllTables()
{
    static Tables* tables = new Tables; // used by static constructors and destructors alike
    return *tables;
}

// The text of id in module, or null.
const char* Find(HINSTANCE module, UINT id)
{
    Tables& t = AllTables();
    std::lock_guard lock(t.mutex);
    StringModule* m = t.ByHandle(module);
    if (!m)
        return nullptr;
    auto it = m->strings.find(id);
    return it == m->strings.end() ? nullptr : it->second;
}

} // namespace

HINSTANCE RegisterStringTable(const char* moduleName, std::span<const StringTableEntry> entries)
{
    Tables& t = AllTables();
    std::lock_guard lock(t.mutex);
    std::string name = moduleName ? moduleName : "";
    StringModule* m = t.ByName(name);
    if (!m) {
        t.modules.push_back(std::make_unique<StringModule>());
        m = t.modules.back().get();
        m->name = name;
    }
    // An entry registered later replaces an earlier one with the same id.
    for (const auto& e : entries)
        if (e.text)
            m->strings[e.id] = e.text;
    return reinterpret_cast<HINSTANCE>(m);
}

HINSTANCE FindStringTableModule(const char* moduleName)
{
    if (!moduleName)
        return nullptr;
    Tables& t = AllTables();
    std::lock_guard lock(t.mutex);
    return reinterpret_cast<HINSTANCE>(t.ByName(moduleName));
}

int LoadStringA(HINSTANCE module, UINT id, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    const char* text = Find(module, id);
    if (!text)
        return 0;
    std::size_t n = std::min(std::strlen(text), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

std::string LoadStringText(HINSTANCE module, UINT id)
{
    const char* text = Find(module, id);
    return text ? text : "";
}
