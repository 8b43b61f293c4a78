#include "diallink/RasLibrary.h"

#include "platform/com/Com.h"

namespace qv::diallink {
namespace {

// The folder DialLink was loaded from, with its trailing "/"; empty when unknown.
std::string OwnFolder()
{
    std::string path = qv::com::ModulePathOf(reinterpret_cast<const void*>(&RasLibraryPath));
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

std::string RasLibraryPath(const std::string& configured)
{
    std::string name = configured.empty() ? kDefaultRasLibrary : configured;
    if (name.find('/') != std::string::npos)
        return name;
    // Never a bare name: the loader would look for it along the system's library path.
    std::string folder = OwnFolder();
    return folder.empty() ? std::string() : folder + name;
}

} // namespace qv::diallink
