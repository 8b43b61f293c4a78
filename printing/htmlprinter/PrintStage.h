#pragma once
// The folder in which HtmlPrinter, started by root, hands one print to the print account. Root
// makes it and owns it; the account may write only into four folders of its own inside it, and
// root takes every step relative to descriptors that it opened, never by a path through a
// folder that the account can write:
//   /tmp/quorvex-html-XXXXXX  root, the account's group, 0710; locked (flock) while its print runs
//     page/                   root, the group, 0710: the copy of the page and of its pictures
//                             (each root, the group, 0640: the account reads them)
//     home/ run/ tmp/ pdf/    the account's, 0700: its home, runtime and temporary folders, and
//                             the folder it writes PDF files into (QUORVEX_PRINT_TO_PDF)
// Root reads back, of pdf/, only regular files that the account owns, through descriptors opened
// without following a link, and removes the stage by a walk of unlinkat over descriptors that
// never follows a link. The walk visits each entry once, and stops at a bound of entries and
// time (RemovalBound): what the account makes faster, or more of than the bound, is left, with
// the reason. It holds a descriptor for each level it goes down, at most kMaxFolderDepth; a
// folder deeper than that is moved up into the stage itself and emptied from there, so a folder
// of any depth goes. A stage that its HtmlPrinter did not remove wholly (it was killed, or the
// bound was reached) is removed by the next one (RemoveLeftStages).
//
// Ownership: a FileDescriptor closes its descriptor; a PrintStage owns its descriptors and
// removes its folder when destroyed.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace qv::htmlprinter {

struct PrintAccount {
    uid_t uid = 0;
    gid_t gid = 0;
};

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A stage's name in its parent folder: this and six letters or digits (mkdtemp's).
inline constexpr char kStagePrefix[] = "quorvex-html-";

// The entries one removal visits at most. A print's browser profile and cache hold a few
// hundred; more is the account's doing, and what is left waits for the next print.
inline constexpr std::size_t kMaxRemovedEntries = 50000;
// The folder levels one walk goes down at a time (a descriptor each).
inline constexpr int kMaxFolderDepth = 16;

// What a removal may still do: visit so many entries, until the deadline.
struct RemovalBound {
    std::size_t entries = kMaxRemovedEntries;
    std::chrono::steady_clock::time_point deadline;
};

class PrintStage {
public:
    // Makes a stage in parent, a folder whose entries of root's only root can rename (the
    // sticky /tmp). nullptr, with *why, on failure.
    static std::unique_ptr<PrintStage> Make(const std::string& parent, const PrintAccount& account,
                                            std::string* why);
    ~PrintStage();
    PrintStage(const PrintStage&) = delete;
    PrintStage& operator=(const PrintStage&) = delete;

    const std::string& Path() const { return path_; }
    std::string PageFolder() const { return path_ + "/page"; }

    // A new file of page/ that the account may read, open for writing; not open when it cannot
    // be made (a file of that name is there already).
    FileDescriptor NewPageFile(const std::string& name) const;

    // Hands on each regular file "*.pdf" of pdf/ that the account owns, in the order of their
    // names: handOn gets a path that names the open file itself (whatever the account renames
    // meanwhile) and the file's name without ".pdf". True when handOn took every one.
    bool HandOnPdfs(const std::function<bool(const std::string& path, const std::string& title)>& handOn) const;

    // Removes the stage and all in it within the bound; true when it is gone, else *why says
    // why it is not (the next print removes the rest).
    bool Remove(RemovalBound* bound, std::string* why);

private:
    PrintStage() = default;

    std::string path_;
    std::string name_; // in the parent folder
    PrintAccount account_;
    FileDescriptor parent_;
    FileDescriptor stage_; // holds the lock
    FileDescriptor page_;
    FileDescriptor pdf_;
    bool removed_ = false;
};

// Removes each stage in parent that an HtmlPrinter left behind, within the bound: only what is
// provably one, a folder (never a link) named as a stage, owned by root, whose print no longer
// runs (it is not locked). A text for each stage that stays, naming it and why.
std::vector<std::string> RemoveLeftStages(const std::string& parent, RemovalBound* bound);

} // namespace qv::htmlprinter
