#include "parser/CrashRecovery.h"

#include "mailstore/CMessageFolders.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CDBKeptQuery.h"
#include "mailstore/CDBStatement.h"
#include "mailstore/CEMailHeader.h"
#include "mailstore/StoreIdentity.h"
#include "mailstore/SweepRecord.h"
#include "mailstore/Transaction_private.h"
#include "parser/DriverHost.h"
#include "parser/ParserLog.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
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
    // Also without a Body folder: the record notes this start before its run makes the folder.
    const std::string record = folders.GetMessagesFolder() + "/" + kBodyRecordFile;
    std::vector<std::string> named;
    if (!ReadTexts(connection, "SELECT data FROM EMailContent", {}, &named) ||
        !ReadTexts(connection, "SELECT partialfilename FROM EMailHeader", {}, &named)) {
        // Without the rows nothing can be told apart.
        if (const std::string error = SweepRecord(record).Forget(); !error.empty())
            DriverLog(kLogWarning, "The record of the part files cannot be removed (" + error + ").");
        return;
    }
    std::set<std::string> names;
    for (const std::string& path : named)
        names.insert(NameOf(path));
    const FolderSweepRules rules{[](std::string_view name) { return name.starts_with(kBodyFilePrefix); }, {}};
    const FolderSweep sweep =
        SweepFolder(body, record, StoreIdentity(*connection), StoreStarts(*connection), names, rules);
    if (!sweep.listError.empty()) {
        DriverLog(kLogWarning, "The part files are not cleaned up: " + sweep.listError + ".");
        if (!sweep.recordError.empty())
            DriverLog(kLogWarning, "The record of the part files cannot be removed (" + sweep.recordError + ").");
        return;
    }
    for (const std::string& name : sweep.removed)
        DriverLog(kLogWarning, "Removed " + body + "/" + name +
                                   ": a part file that no stored message names (left by an interrupted parse).");
    // Another store's parts may be many: one Warning, and each by name at the Verbose level.
    if (!sweep.kept.empty())
        DriverLog(kLogWarning, "Kept " + std::to_string(sweep.kept.size()) +
                                   " part files in Messages/Body that no row of this mail store names (another "
                                   "store's mail?), such as " + sweep.kept.front() + "; the Verbose log names each.");
    for (const std::string& name : sweep.kept)
        DriverLog(kLogVerbose, "Kept " + body + "/" + name + ": no row of this mail store names it.");
    if (!sweep.recordError.empty())
        DriverLog(kLogWarning, "The record of the part files cannot be written (" + sweep.recordError +
                                   "): part files that this run leaves behind are kept at the next start.");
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
    std::vector<long> ids;
    {
        // Asked once per message before its parse: kept compiled.
        CDBKeptQuery query(connection, "SELECT ID FROM EMailHeader WHERE msgID = ?", {msgID});
        if (!query.Ran())
            return false;
        CDBStatement& headers = query.Rows();
        while (headers.Fetch()) {
            long id = 0;
            if (!headers.GetLong(1, &id))
                return false;
            ids.push_back(id);
        }
        if (!headers.AtEnd())
            return false;
    }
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
