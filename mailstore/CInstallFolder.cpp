#include "mailstore/CInstallFolder.h"

#include "mailstore/ProductRegistry.h"

#include <unistd.h>

namespace {

// "/a/b/" -> "/a/b"; "/" stays "/".
std::string WithoutTrailingSlash(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The running program's path, read with a buffer that grows until the whole path fits.
std::string ProgramPath()
{
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

const std::string& CInstallFolder::GetInstallFolder()
{
    if (!m_known) {
        std::string folder;
        m_installFolder = qv::ReadProductString("Install Directory", &folder) ? WithoutTrailingSlash(folder)
                                                                               : ProgramFolder();
        m_known = true;
    }
    return m_installFolder;
}

std::string CInstallFolder::ProgramFolder()
{
    std::string path = ProgramPath();
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string CInstallFolder::JoinPath(std::string_view folder, std::string_view name)
{
    if (folder.empty())
        return std::string(name);
    std::string path(folder);
    if (path.back() != '/')
        path += '/';
    path += name;
    return path;
}
