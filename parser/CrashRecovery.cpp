#include "parser/CrashRecovery.h"

#include "mailstore/CMessageFolders.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CDBStatement.h"
#include "mailstore/CEMailHeader.h"
#include "mailstore/Transaction_private.h"
#include "parser/DriverHost.h"
#include "parser/ParserLog.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace qv::mime {

namespace {

namespace fs = std::filesystem;

// Every body file the parser names starts so (MakeBodyFileName).
constexpr const char* kBodyFilePrefix = "~DB";
// An earlier parser's temporary folder: kTempFolderPrefix and six characters.
constexpr const char* kTempFolderPrefix = "quorvex-parser-";
// A parser that runs changes its temporary folder with every file it makes in it.
constexpr long kStaleTempFolderSeconds = 3600;

// The file name of a stored path (names of body files are unique within the Body folder).
std::string NameOf(const std::string& path)
{
    return fs::path(path).filename().string();
}

// Reads the first column of every row of sql into *texts; false when the statement failed or a
// row could not be read (also after some rows: then not every file named is known).
bool ReadTexts(CDBConnection* connection, const char* sql, std::initializer_list<DBValue> values,
               std::vector<std::string>* texts)
{
    CDBStatement query(connection);
    if (!query.Execute(sql, values))
        return false;
    while (query.Fetch()) {
        std::string text;
        if (!query.GetText(1, &text))
            return false;
        if (!text.empty())
            texts->push_back(text);
    }
    return query.AtEnd();
}

// Removes a file of the Body folder that a row of an interrupted parse named; files elsewhere
// are never the parser's own.
void RemoveBodyFile(const std::string& bodyFolder, const std::string& path)
{
    const std::string name = NameOf(path);
    if (name.starts_with(kBodyFilePrefix) && fs::path(path).parent_path() == fs::path(bodyFolder))
        unlink(path.c_str());
}

void SweepBodyFolder(CDBConnection* connection)
{
    CMessageFolders folders;
    const std::string& body = folders.GetBodyFolder();
    std::error_code error;
    if (!fs::is_directory(body, error))
        return;
    std::vector<std::string> named;
    if (!ReadTexts(connection, "SELECT data FROM EMailContent", {}, &named) ||
        !ReadTexts(connection, "SELECT partialfilename FROM EMailHeader", {}, &named))
        return; // without the rows nothing can be told apart
    std::unordered_set<std::string> names;
    for (const std::string& path : named)
        names.insert(NameOf(path));
    for (fs::directory_iterator it(body, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(kBodyFilePrefix) || names.count(name) || !it->is_regular_file(error))
            continue;
        if (unlink(it->path().c_str()) == 0)
            DriverLog(kLogWarning, "Removed " + it->path().string() +
                                       ": a part file that no stored message names (left by an interrupted parse).");
    }
}

std::string TempBase()
{
    for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return "/tmp";
}

void SweepTempFolders()
{
    const std::string base = TempBase();
    const std::time_t now = std::time(nullptr);
    std::error_code error;
    for (fs::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
        const std::string path = it->path().string();
        struct stat info {};
        if (!it->path().filename().string().starts_with(kTempFolderPrefix) || lstat(path.c_str(), &info) != 0 ||
            !S_ISDIR(info.st_mode) || info.st_uid != geteuid() || now - info.st_mtime < kStaleTempFolderSeconds)
            continue;
        if (rmdir(path.c_str()) == 0) // only an empty folder goes
            DriverLog(kLogWarning, "Removed " + path + ": a temporary folder of an earlier parser.");
    }
}

} // namespace

bool RemoveInterruptedParse(CDBConnection* connection, long msgID)
{
    CDBStatement headers(connection);
    if (!headers.Execute("SELECT ID FROM EMailHeader WHERE msgID = ?", {msgID}))
        return false;
    std::vector<long> ids;
    while (headers.Fetch()) {
        long id = 0;
        if (!headers.GetLong(1, &id))
            return false;
        ids.push_back(id);
    }
    if (!headers.AtEnd())
        return false;
    headers.Close();
    if (ids.empty())
        return true;
    std::vector<std::string> files;
    if (!ReadTexts(connection,
                   "SELECT c.data FROM EMailContent c JOIN EMailHeader h ON h.ID = c.hdrID WHERE h.msgID = ?",
                   {msgID}, &files) ||
        !ReadTexts(connection, "SELECT partialfilename FROM EMailHeader WHERE msgID = ?", {msgID}, &files))
        return false;
    const int removed = qv::db::InTransaction(connection, [&] {
        for (long id : ids) {
            CEMailHeader header(msgID, id);
            if (!header.DBDelete(connection))
                return false;
        }
        return true;
    });
    if (!removed)
        return false;
    CMessageFolders folders;
    for (const std::string& path : files)
        RemoveBodyFile(folders.GetBodyFolder(), path);
    DriverLog(kLogWarning, "Message " + std::to_string(msgID) +
                               " kept the rows of a parse that did not end; they were removed before it is parsed again.");
    return true;
}

void SweepAfterCrash(CDBConnection* connection)
{
    SweepBodyFolder(connection);
    SweepTempFolders();
}

} // namespace qv::mime
