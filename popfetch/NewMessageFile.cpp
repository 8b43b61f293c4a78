#include "popfetch/NewMessageFile.h"

#include "platform/sync/Sync.h"
#include "popfetch/FileErrors.h"
#include "popfetch/TextFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::msg {

namespace {

// How many taken names a writer tries before it gives up. Each try is one open(); a folder would
// need this many files with consecutive numbers to make a writer fail.
constexpr int kMaxNameAttempts = 100000;

// The count to try after a taken one: the clock when it has moved past it, else one more.
DWORD NextCount(DWORD taken)
{
    DWORD now = GetTickCount();
    bool later = now != taken && static_cast<DWORD>(now - taken) < 0x80000000u;
    return later ? now : taken + 1;
}

bool MakeFolder(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST)
        return true;
    files::SetLastErrorFromErrno();
    return false;
}

} // namespace

NewMessageFile::~NewMessageFile()
{
    if (m_fd >= 0)
        Discard();
}

bool NewMessageFile::Create(const std::string& folder, FileNameForm form)
{
    if (m_fd >= 0)
        Discard();
    m_path.clear();
    if (!MakeFolder(files::FolderOf(folder)) || !MakeFolder(folder))
        return false;
    DWORD count = GetTickCount();
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        std::string path = folder + "/" + std::string(form.prefix) + std::to_string(count) + std::string(form.suffix);
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            m_fd = fd;
            m_path = std::move(path);
            return true;
        }
        if (errno != EEXIST) {
            files::SetLastErrorFromErrno();
            return false;
        }
        count = NextCount(count);
    }
    SetLastError(ERROR_FILE_EXISTS);
    return false;
}

bool NewMessageFile::Write(std::string_view bytes)
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    while (!bytes.empty()) {
        ssize_t n = write(m_fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            SetLastError(n < 0 ? files::Win32FromErrno(errno) : static_cast<DWORD>(ERROR_DISK_FULL));
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool NewMessageFile::Finish()
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // The message row is made right after this: the bytes must be on disk first.
    bool ok = fsync(m_fd) == 0;
    if (!ok)
        files::SetLastErrorFromErrno();
    if (close(m_fd) != 0 && ok) {
        files::SetLastErrorFromErrno();
        ok = false;
    }
    m_fd = -1;
    if (!ok)
        Discard();
    return ok;
}

void NewMessageFile::Discard()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    if (!m_path.empty())
        (void)unlink(m_path.c_str());
    m_path.clear();
}

} // namespace qv::msg
