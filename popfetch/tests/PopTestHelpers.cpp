#include "popfetch/tests/PopTestHelpers.h"

#include "mailstore/CMessageFolders.h"
#include "mailstore/CMsg.h"
#include "mailstore/CNamedLogFile.h"
#include "popfetch/PopFetcherModule.h"
#include "platform/testsupport/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <thread>

namespace qv::test {

DepotPtr MakeDepot(WORD port, DWORD timeoutMs)
{
    PopSessionOptions options;
    options.port = port;
    options.timeoutMs = timeoutMs;
    return DepotPtr(new CPollPopDepot(options));
}

PullResult Pull(IPullEngine* depot, const std::string& server, const std::string& user,
                const std::string& password, long userId)
{
    PullResult result;
    result.hr = depot->GetMessages(server.c_str(), user.c_str(), password.c_str(), &result.newMail, userId);
    depot->GetStatus(&result.status);
    return result;
}

std::string ModuleLogPath()
{
    return qv::pop::ModuleLog().GetPath();
}

std::size_t ModuleLogSize()
{
    return ReadFile(ModuleLogPath()).size();
}

std::string ModuleLogSince(std::size_t start)
{
    std::string log = ReadFile(ModuleLogPath());
    return log.size() >= start ? log.substr(start) : log;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::vector<std::string> Sorted(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

std::vector<std::string> StoredPaths(long userId)
{
    CMsg finder;
    long count = 0;
    const long* ids = finder.DBGetIDArray(eStateNew, userId, &count, nullptr);
    std::vector<long> rows(ids, ids + (ids ? count : 0));
    std::vector<std::string> paths;
    for (long id : rows) {
        CMsg row(id);
        if (row.DBGetType(nullptr) == eTypeFetched)
            paths.emplace_back(row.DBGetDataCStr(nullptr));
    }
    return paths;
}

std::vector<std::string> StoredContents(long userId)
{
    std::vector<std::string> contents;
    for (const std::string& path : StoredPaths(userId))
        contents.push_back(ReadFile(path));
    return contents;
}

std::vector<std::string> IncomingFiles()
{
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(CMessageFolders().GetIncomingFolder(), ec))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::string UidListText()
{
    return ReadFile(CMessageFolders().GetMessagesFolder() + "/UidList.dat");
}

} // namespace qv::test
