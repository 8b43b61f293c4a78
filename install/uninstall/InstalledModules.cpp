#include "install/uninstall/InstalledModules.h"

#include "platform/com/Com.h"
#include "platform/version/VersionRecord.h"

#include <algorithm>
#include <filesystem>

#include <dlfcn.h>

namespace fs = std::filesystem;

namespace qv::uninstall {
namespace {

bool IsQuorvexModule(const fs::directory_entry& entry)
{
    std::error_code ec;
    if (!entry.is_regular_file(ec) || entry.is_symlink(ec))
        return false;
    qv::version::VersionRecord record;
    if (qv::version::ReadVersionRecord(entry.path().string(), &record) != ERROR_SUCCESS)
        return false;
    const std::string* product = record.Find("ProductName");
    const std::string* company = record.Find("CompanyName");
    return product && *product == "Quorvex" && company && *company == "Zantor";
}

} // namespace

std::vector<std::string> InstalledModules(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (IsQuorvexModule(entry))
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> UnregisterComponents(const std::string& folder, const std::vector<std::string>& modules)
{
    std::vector<std::string> failed;
    for (const std::string& name : modules) {
        if (!name.ends_with(".so"))
            continue;
        const std::string path = folder + "/" + name;
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            failed.push_back(name);
            continue;
        }
        auto unregister = reinterpret_cast<PFN_DllRegisterServer>(dlsym(library, "DllUnregisterServer"));
        if (unregister && FAILED(unregister()))
            failed.push_back(name);
    }
    return failed;
}

} // namespace qv::uninstall
