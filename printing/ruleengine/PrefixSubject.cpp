#include "printing/ruleengine/PrefixSubject.h"

#include "popfetch/MessageCodec.h"
#include "popfetch/TextFile.h"

#include <cerrno>
#include <strings.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::rules {

namespace {

constexpr std::string_view kSubjectField = "Subject:";

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes the pieces to a new file at work (never an existing one) with the given mode, synced.
// False when the file exists already or any step fails; a file made here is then removed.
bool WriteWorkFile(const std::string& work, mode_t mode, std::string_view before, std::string_view after)
{
    const int fd = open(work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, before) && WriteAll(fd, kSubjectPrefix) &&
              WriteAll(fd, after) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok)
        unlink(work.c_str());
    return ok;
}

} // namespace

std::size_t SubjectPrefixOffset(std::string_view stored)
{
    const std::string_view header = stored.substr(0, qv::msg::HeaderLength(stored));
    for (std::size_t line = 0; line < header.size();) {
        const std::string_view rest = header.substr(line);
        if (rest.size() >= kSubjectField.size() &&
            strncasecmp(rest.data(), kSubjectField.data(), kSubjectField.size()) == 0) {
            std::size_t at = line + kSubjectField.size();
            while (at < header.size() && (header[at] == ' ' || header[at] == '\t'))
                ++at;
            return at;
        }
        const std::size_t lf = header.find('\n', line);
        if (lf == std::string_view::npos)
            break;
        line = lf + 1;
    }
    return std::string_view::npos;
}

std::string PrefixWorkPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string base = hasExtension ? path.substr(0, dot) : path;
    const bool ownIsTmp = hasExtension && strcasecmp(path.c_str() + dot, ".tmp") == 0;
    return base + (ownIsTmp ? ".txt" : ".tmp");
}

bool PrefixSubject(const std::string& path)
{
    std::string stored;
    if (qv::files::ReadWholeFile(path, &stored) != ERROR_SUCCESS || stored.empty())
        return false;
    const std::size_t at = SubjectPrefixOffset(stored);
    if (at == std::string_view::npos)
        return false;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    const std::string work = PrefixWorkPath(path);
    const std::string_view text = stored;
    if (!WriteWorkFile(work, st.st_mode & 07777, text.substr(0, at), text.substr(at)))
        return false;
    if (rename(work.c_str(), path.c_str()) != 0) {
        unlink(work.c_str());
        return false;
    }
    return true;
}

} // namespace qv::rules
