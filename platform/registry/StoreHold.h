#pragma once
// The hold on the registry store of a program that keeps some of its settings in memory and
// writes them back when it ends (the relay saves its schedules when it closes): an import made
// while such a program runs would be written over at its end without a word, so an import first
// takes the store for itself and is refused while the store is held.
//
// The hold is an advisory lock (flock) on the file "<store>.inuse" beside the store file: shared
// by every program that holds the store, exclusive for the time of an import. The system drops
// it when its holder ends, however it ends (a crash, a kill), so a hold never outlives its
// program. The file itself holds nothing; it is made with mode 0600 when missing.

#include <chrono>
#include <memory>
#include <string>

namespace qv::registry {

class StoreHold {
public:
    ~StoreHold();
    StoreHold(const StoreHold&) = delete;
    StoreHold& operator=(const StoreHold&) = delete;

    // The program's hold, for as long as it runs: shared with other holders; waits up to wait
    // for an import that has the store now. Null, with *problem set, when it cannot be had (the
    // program then runs without it: imports are not refused).
    static std::unique_ptr<StoreHold> WhileRunning(std::chrono::milliseconds wait, std::string* problem);

    enum class ImportResult { Taken, HeldByProgram, Busy, NoHold };
    // The store for an import: Taken (*hold keeps it until it is destroyed), HeldByProgram (a
    // program holds the store: the import must not be made), Busy (another import had it for
    // all of wait), or NoHold (the lock file cannot be used, *problem says why, or its folder
    // does not exist yet, so no program can hold it: the import goes ahead without the hold).
    static ImportResult ForImport(std::unique_ptr<StoreHold>* hold, std::string* problem,
                                  std::chrono::milliseconds wait = std::chrono::seconds(10));

    // The lock file of the store in use (StorePath() + ".inuse").
    static std::string LockPath();

private:
    explicit StoreHold(int fd) : m_fd(fd) {}

    int m_fd;
};

} // namespace qv::registry
