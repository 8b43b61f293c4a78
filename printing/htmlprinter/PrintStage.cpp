#include "printing/htmlprinter/PrintStage.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::htmlprinter {

namespace {

// mkdtemp's letters and digits after the prefix.
constexpr std::size_t kStageSuffixLength = 6;
// How a folder moved up into the stage is named there: this, the process's number and a count.
constexpr char kMovedUpPrefix[] = ".up-";
// Names tried for one move up before the folder is left where it is.
constexpr int kMoveUpAttempts = 64;
// How long the destructor's removal may take, when nobody removed the stage before.
constexpr std::chrono::seconds kDestructorRemovalTime{10};

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string Errno()
{
    return std::strerror(errno);
}

// The names in the folder open as folder ("." and ".." left out), at most limit of them;
// nullopt when it cannot be read.
std::optional<std::vector<std::string>> NamesIn(int folder, std::size_t limit = SIZE_MAX)
{
    // A description of its own, so that the reading starts at the beginning whatever read before.
    const int own = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = own < 0 ? nullptr : fdopendir(own);
    if (!dir) {
        if (own >= 0)
            close(own);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (names.size() < limit) {
        const dirent* entry = readdir(dir);
        if (!entry)
            break;
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

// One removal of what a folder (the stage) holds, by names relative to descriptors: a link is
// removed, never followed; a folder is opened without following a link, emptied the same way
// and removed. Each entry is visited once, whatever the account makes meanwhile, and the walk
// ends when the bound is spent.
class Removal {
public:
    Removal(int top, RemovalBound* bound) : top_(top), bound_(bound) {}

    // Empties the top folder; true when it is empty.
    bool Run()
    {
        if (Spent())
            return false;
        EmptyFolder(top_, 0);
        // Folders moved up are emptied from the top, where they may move deeper ones up again.
        while (!movedUp_.empty() && !Spent()) {
            const std::string name = movedUp_.front();
            movedUp_.pop_front();
            const FileDescriptor inner(openat(top_, name.c_str(), kOpenFolder));
            if (inner.IsOpen())
                EmptyFolder(inner.Get(), 1);
            (void)unlinkat(top_, name.c_str(), AT_REMOVEDIR);
        }
        (void)Spent(); // so that Why names the bound when it was reached with the last entry
        const std::optional<std::vector<std::string>> left = NamesIn(top_, 1);
        return left && left->empty();
    }

    // Why what is left is left.
    std::string Why() const
    {
        if (!spent_.empty())
            return spent_;
        return "the print account made entries in it while they were removed, or they cannot be removed";
    }

private:
    bool Spent()
    {
        if (spent_.empty() && bound_->entries == 0)
            spent_ = "it holds more than " + std::to_string(kMaxRemovedEntries) + " entries";
        if (spent_.empty() && std::chrono::steady_clock::now() >= bound_->deadline)
            spent_ = "the time of the print ran out while it was removed";
        return !spent_.empty();
    }

    void EmptyFolder(int folder, int depth)
    {
        const std::optional<std::vector<std::string>> names = NamesIn(folder, bound_->entries);
        if (!names)
            return;
        for (const std::string& name : *names) {
            if (Spent())
                return;
            --bound_->entries;
            if (unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT)
                continue;
            if (errno != EISDIR && errno != EPERM)
                continue;
            if (depth + 1 >= kMaxFolderDepth) {
                MoveUp(folder, name);
                continue;
            }
            const FileDescriptor inner(openat(folder, name.c_str(), kOpenFolder));
            if (inner.IsOpen())
                EmptyFolder(inner.Get(), depth + 1);
            (void)unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        }
    }

    // Moves the folder up into the top folder (root's: nobody else makes names there), to be
    // emptied from there.
    void MoveUp(int folder, const std::string& name)
    {
        for (int attempt = 0; attempt < kMoveUpAttempts; ++attempt) {
            const std::string up = kMovedUpPrefix + std::to_string(getpid()) + "-" + std::to_string(nextUp_++);
            if (renameat2(folder, name.c_str(), top_, up.c_str(), RENAME_NOREPLACE) == 0) {
                movedUp_.push_back(up);
                return;
            }
            if (errno != EEXIST)
                return;
        }
    }

    int top_;
    RemovalBound* bound_;
    std::deque<std::string> movedUp_; // names in the top folder, not emptied yet
    unsigned long nextUp_ = 0;
    std::string spent_; // why the walk stopped early
};

// A new folder of the stage, owned and opened by descriptor: nothing else can rename the entry,
// since root owns the stage.
FileDescriptor MakeFolder(int stage, const char* name, uid_t uid, gid_t gid, mode_t mode, std::string* why)
{
    FileDescriptor folder;
    if (mkdirat(stage, name, 0700) == 0)
        folder = FileDescriptor(openat(stage, name, kOpenFolder));
    if (!folder.IsOpen() || fchown(folder.Get(), uid, gid) != 0 || fchmod(folder.Get(), mode) != 0) {
        *why = std::string("cannot make its folder ") + name + ": " + Errno();
        return {};
    }
    return folder;
}

bool IsStageName(const std::string& name)
{
    const std::size_t prefix = std::strlen(kStagePrefix);
    return name.size() == prefix + kStageSuffixLength && name.starts_with(kStagePrefix) &&
           std::all_of(name.begin() + static_cast<long>(prefix), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

} // namespace

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0)
        close(fd_);
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

std::unique_ptr<PrintStage> PrintStage::Make(const std::string& parent, const PrintAccount& account,
                                             std::string* why)
{
    std::unique_ptr<PrintStage> stage(new PrintStage);
    stage->account_ = account;
    stage->parent_ = FileDescriptor(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!stage->parent_.IsOpen()) {
        *why = "cannot open " + parent + ": " + Errno();
        return nullptr;
    }
    // Another HtmlPrinter that removes left stages may take the new one before it is locked: it
    // is then gone, and another is made.
    for (int attempt = 0; attempt < 5 && !stage->stage_.IsOpen(); ++attempt) {
        std::string path = parent + "/" + kStagePrefix + std::string(kStageSuffixLength, 'X');
        if (!mkdtemp(path.data())) {
            *why = "cannot make a folder in " + parent + ": " + Errno();
            return nullptr;
        }
        const std::string name = path.substr(parent.size() + 1);
        FileDescriptor folder(openat(stage->parent_.Get(), name.c_str(), kOpenFolder));
        struct stat info {};
        if (!folder.IsOpen() || flock(folder.Get(), LOCK_EX) != 0 || fstat(folder.Get(), &info) != 0 ||
            info.st_nlink == 0 || info.st_uid != 0)
            continue;
        stage->path_ = path;
        stage->name_ = name;
        stage->stage_ = std::move(folder);
    }
    if (!stage->stage_.IsOpen()) {
        *why = "cannot make a folder in " + parent;
        return nullptr;
    }
    const int at = stage->stage_.Get();
    if (fchown(at, 0, account.gid) != 0 || fchmod(at, 0710) != 0) {
        *why = "cannot give " + stage->path_ + " to the account's group: " + Errno();
        return nullptr;
    }
    stage->page_ = MakeFolder(at, "page", 0, account.gid, 0710, why);
    stage->pdf_ = MakeFolder(at, "pdf", account.uid, account.gid, 0700, why);
    const bool made = stage->page_.IsOpen() && stage->pdf_.IsOpen() &&
                      MakeFolder(at, "home", account.uid, account.gid, 0700, why).IsOpen() &&
                      MakeFolder(at, "run", account.uid, account.gid, 0700, why).IsOpen() &&
                      MakeFolder(at, "tmp", account.uid, account.gid, 0700, why).IsOpen();
    return made ? std::move(stage) : nullptr;
}

PrintStage::~PrintStage()
{
    if (stage_.IsOpen() && !removed_) {
        RemovalBound bound;
        bound.deadline = std::chrono::steady_clock::now() + kDestructorRemovalTime;
        std::string why;
        (void)Remove(&bound, &why);
    }
}

FileDescriptor PrintStage::NewPageFile(const std::string& name) const
{
    FileDescriptor file(openat(page_.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.IsOpen() && (fchown(file.Get(), 0, account_.gid) != 0 || fchmod(file.Get(), 0640) != 0))
        return {};
    return file;
}

bool PrintStage::HandOnPdfs(const std::function<bool(const std::string& path, const std::string& title)>& handOn) const
{
    std::optional<std::vector<std::string>> names = NamesIn(pdf_.Get());
    if (!names)
        return false;
    std::sort(names->begin(), names->end());
    bool handed = true;
    for (const std::string& name : *names) {
        if (name.size() <= 4 || !name.ends_with(".pdf"))
            continue;
        // O_NONBLOCK: a FIFO in its place is not waited on (and is no regular file).
        const FileDescriptor file(openat(pdf_.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (!file.IsOpen() || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != account_.uid)
            continue;
        handed = handOn("/proc/self/fd/" + std::to_string(file.Get()), name.substr(0, name.size() - 4)) && handed;
    }
    return handed;
}

bool PrintStage::Remove(RemovalBound* bound, std::string* why)
{
    removed_ = true;
    Removal removal(stage_.Get(), bound);
    if (!removal.Run()) {
        *why = removal.Why();
        return false;
    }
    if (unlinkat(parent_.Get(), name_.c_str(), AT_REMOVEDIR) != 0) {
        *why = Errno();
        return false;
    }
    return true;
}

std::vector<std::string> RemoveLeftStages(const std::string& parent, RemovalBound* bound)
{
    std::vector<std::string> left;
    const FileDescriptor folder(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::optional<std::vector<std::string>> names = folder.IsOpen() ? NamesIn(folder.Get()) : std::nullopt;
    if (!names)
        return left;
    for (const std::string& name : *names) {
        if (!IsStageName(name))
            continue;
        struct stat entry {};
        if (fstatat(folder.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(entry.st_mode) ||
            entry.st_uid != 0)
            continue;
        const FileDescriptor stage(openat(folder.Get(), name.c_str(), kOpenFolder));
        struct stat opened {};
        if (!stage.IsOpen() || fstat(stage.Get(), &opened) != 0 || opened.st_dev != entry.st_dev ||
            opened.st_ino != entry.st_ino || opened.st_uid != 0)
            continue;
        // A running print holds its stage's lock.
        if (flock(stage.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        Removal removal(stage.Get(), bound);
        if (!removal.Run())
            left.push_back(parent + "/" + name + " (" + removal.Why() + ")");
        else
            (void)unlinkat(folder.Get(), name.c_str(), AT_REMOVEDIR);
    }
    return left;
}

} // namespace qv::htmlprinter
