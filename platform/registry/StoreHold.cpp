#include "platform/registry/StoreHold.h"

#include "platform/registry/Registry.h"

#include <cerrno>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qv::registry {

namespace {

// How often a program that waits for an import to end tries the lock again.
constexpr std::chrono::milliseconds kRetryInterval{50};

std::string Problem(const std::string& what, const std::string& path, int error)
{
    return what + " " + path + ": " + std::error_code(error, std::generic_category()).message();
}

// The lock file, opened (made when missing); -1 with errno set when it cannot be.
int OpenLockFile(const std::string& path)
{
    return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// One try at the lock without waiting: 0, or the errno of the failure (EWOULDBLOCK: held).
int TryLock(int fd, int operation)
{
    while (flock(fd, operation | LOCK_NB) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

} // namespace

StoreHold::~StoreHold()
{
    close(m_fd); // closing the only descriptor drops the lock
}

std::string StoreHold::LockPath()
{
    return StorePath() + ".inuse";
}

std::unique_ptr<StoreHold> StoreHold::WhileRunning(std::chrono::milliseconds wait, std::string* problem)
{
    const std::string path = LockPath();
    const int fd = OpenLockFile(path);
    if (fd < 0) {
        *problem = Problem("cannot open", path, errno);
        return nullptr;
    }
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int error = TryLock(fd, LOCK_SH);
        if (error == 0)
            return std::unique_ptr<StoreHold>(new StoreHold(fd));
        if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= end) {
            *problem = error == EWOULDBLOCK ? "an import into the registry store did not end in time"
                                            : Problem("cannot lock", path, error);
            close(fd);
            return nullptr;
        }
        std::this_thread::sleep_for(kRetryInterval);
    }
}

StoreHold::ImportResult StoreHold::ForImport(std::unique_ptr<StoreHold>* hold, std::string* problem,
                                             std::chrono::milliseconds wait)
{
    const std::string path = LockPath();
    const int fd = OpenLockFile(path);
    if (fd < 0) {
        // No folder: no program has the store, and the import makes it.
        if (errno != ENOENT)
            *problem = Problem("cannot open", path, errno);
        return ImportResult::NoHold;
    }
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
        int error = TryLock(fd, LOCK_EX);
        if (error == 0) {
            hold->reset(new StoreHold(fd));
            return ImportResult::Taken;
        }
        // Held: shared by the programs that hold the store, or exclusively by another import,
        // which is waited for (it writes for a moment only).
        if (error == EWOULDBLOCK) {
            error = TryLock(fd, LOCK_SH);
            if (error == 0) {
                close(fd);
                return ImportResult::HeldByProgram;
            }
            if (error == EWOULDBLOCK && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(kRetryInterval);
                continue;
            }
        }
        close(fd);
        if (error == EWOULDBLOCK)
            return ImportResult::Busy;
        *problem = Problem("cannot lock", path, error);
        return ImportResult::NoHold;
    }
}

} // namespace qv::registry
