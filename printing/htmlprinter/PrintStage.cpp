#include "printing/htmlprinter/PrintStage.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::htmlprinter {

namespace {

// The account makes what it likes in its folders; deeper than this the walk does not go (each
// level holds a descriptor open), and the stage then stays for the next print to try again.
constexpr int kMaxFolderDepth = 64;
// How often the walk reads a folder again, for names that the account made while it ran.
constexpr int kRemovalPasses = 3;
// mkdtemp's letters and digits after the prefix.
constexpr std::size_t kStageSuffixLength = 6;

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string Errno()
{
    return std::strerror(errno);
}

// The names in the folder open as folder ("." and ".." left out); nullopt when it cannot be read.
std::optional<std::vector<std::string>> NamesIn(int folder)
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
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

// Removes what the folder holds, by names relative to it: a link is removed, never followed; a
// folder is opened without following a link, emptied the same way and removed.
bool EmptyFolder(int folder, int depth)
{
    for (int pass = 0; pass < kRemovalPasses; ++pass) {
        const std::optional<std::vector<std::string>> names = NamesIn(folder);
        if (!names)
            return false;
        if (names->empty())
            return true;
        for (const std::string& name : *names) {
            if (unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT)
                continue;
            if ((errno != EISDIR && errno != EPERM) || depth >= kMaxFolderDepth)
                continue;
            const FileDescriptor inner(openat(folder, name.c_str(), kOpenFolder));
            if (inner.IsOpen())
                (void)EmptyFolder(inner.Get(), depth + 1);
            (void)unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        }
    }
    const std::optional<std::vector<std::string>> left = NamesIn(folder);
    return left && left->empty();
}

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
    if (stage_.IsOpen() && !removed_)
        (void)Remove();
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

bool PrintStage::Remove()
{
    removed_ = true;
    return EmptyFolder(stage_.Get(), 0) && unlinkat(parent_.Get(), name_.c_str(), AT_REMOVEDIR) == 0;
}

void RemoveLeftStages(const std::string& parent)
{
    const FileDescriptor folder(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::optional<std::vector<std::string>> names = folder.IsOpen() ? NamesIn(folder.Get()) : std::nullopt;
    if (!names)
        return;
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
        if (EmptyFolder(stage.Get(), 0))
            (void)unlinkat(folder.Get(), name.c_str(), AT_REMOVEDIR);
    }
}

} // namespace qv::htmlprinter
