// qv_store_bench: the Message Driver's work on every new message of an installation (one that
// qv_pull_bench has just filled), split into its parts. Run in the installation folder with the
// installation's QUORVEX_REGISTRY and ODBCINI.
//
// Each new message is parsed (the message file read and parsed, every leaf decoded: ParseMessage)
// and stored (OutputMessage: its rows, its body files and its new state), as the relay's step
// does: ParsedBatch::kGroupMessages messages to a transaction, each under a savepoint. The body files are then timed on their own: every file the message's rows
// name is written once more, the same bytes into a new body file made the same way
// (MakeBodyFileName), and that copy removed again untimed. Rows are the store's time less that.
//
// Prints, one "name value" per line:
//   messages   the messages stored (state 2)
//   parse_ms   mean milliseconds per message: read and parse
//   store_ms   mean milliseconds per message: OutputMessage (rows, body files, commit)
//   files_ms   mean milliseconds per message: writing its body files alone
//   rows_ms    store_ms less files_ms
//   rules_ms   mean milliseconds per message: one Rule Engine run over them all (the print
//              choice and instructions of the installation's registry)
//   marked     the messages that run marked for printing (state 3)

#include "charstring/CharString.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEMailMsgIDIterator.h"
#include "mailstore/CDBEnvironment.h"
#include "mailstore/CDBStatement.h"
#include "mailstore/CEMailMessage.h"
#include "parser/BodyFiles.h"
#include "parser/CMessage.h"
#include "parser/OutputMessage.h"
#include "parser/ParsedBatch.h"
#include "parser/ParseMessage.h"
#include "interfaces/tests/NullUtility.h"
#include "mailstore/CMsg.h"
#include "printing/ruleengine/RuleRun.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<long> NewMessages(CDBConnection* connection)
{
    std::vector<long> ids;
    CDBEMailMsgIDIterator walk(connection, 1, eTypeFetched, eStateNew);
    for (long id = 0; walk.Next(id);)
        ids.push_back(id);
    return ids;
}

// The body files the rows of a message name.
std::vector<std::string> BodyFilesOf(CDBConnection* connection, long id)
{
    std::vector<std::string> files;
    CDBStatement query(connection);
    if (!query.Execute("SELECT c.data FROM EMailContent c JOIN EMailHeader h ON h.ID = c.hdrID WHERE h.msgID = ?",
                       {id}))
        return files;
    for (std::string path; query.Fetch();)
        if (query.GetText(1, &path) && !path.empty())
            files.push_back(path);
    return files;
}

// Milliseconds to write each file's bytes again into a new body file of the same extension.
double TimeBodyFiles(const std::vector<std::string>& files)
{
    double ms = 0;
    for (const std::string& path : files) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t dot = path.find_last_of('.');
        const std::string extension = dot != std::string::npos && path.find('/', dot) == std::string::npos
                                          ? path.substr(dot)
                                          : std::string();
        const Clock::time_point start = Clock::now();
        const CharString copy = MakeBodyFileName(extension.c_str());
        if (copy.IsNull())
            continue;
        const std::string copyPath = copy.GetSafeBufferPtr();
        {
            std::ofstream out(copyPath, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        ms += Since(start);
        unlink(copyPath.c_str());
    }
    return ms;
}

} // namespace

int main()
{
    if (!CDBEnvironment::DBStartupFromSettings()) {
        std::fprintf(stderr, "qv_store_bench: no database environment\n");
        return 1;
    }
    double parseMs = 0, storeMs = 0, filesMs = 0, rulesMs = 0;
    long stored = 0, marked = 0;
    {
        CDBConnection connection;
        // As the relay's parse step: its commits need not wait for the disk.
        (void)connection.DBDeferCommitSync();
        // As there too, a stored message moves on once its part files are synced with others'.
        ParsedBatch batch(&connection);
        std::size_t grouped = 0;
        for (long id : NewMessages(&connection)) {
            CEMailMessage message(id, 1);
            Clock::time_point start = Clock::now();
            if (!message.DBGet(&connection) || !message.GetDataStream())
                continue;
            std::unique_ptr<CMessage> parsed;
            try {
                parsed.reset(ParseMessage(message.GetDataStream()));
            } catch (...) {
                continue;
            }
            parseMs += Since(start);
            start = Clock::now();
            if (!batch.IsGroupOpen() && !batch.OpenGroup())
                break;
            const int ok = parsed ? OutputMessage(&connection, &message, parsed.get(), &batch) : 0;
            if (++grouped == ParsedBatch::kGroupMessages) {
                grouped = 0;
                (void)batch.CloseGroup();
                if (batch.Due())
                    (void)batch.Pass();
            }
            storeMs += Since(start);
            if (ok != 1)
                continue;
            ++stored;
            filesMs += TimeBodyFiles(BodyFilesOf(&connection, id));
        }
        Clock::time_point start = Clock::now();
        (void)batch.Finish();
        storeMs += Since(start);
        qv::test::NullUtility host;
        const std::atomic<int> running{1};
        start = Clock::now();
        (void)qv::rules::RuleRun(&host, running).Run();
        rulesMs = Since(start);
        marked = CMsg().DBGetMsgCount(1, eStateToPrint, &connection);
    }
    CDBEnvironment::DBShutdown();
    if (stored == 0) {
        std::fprintf(stderr, "qv_store_bench: no message was stored\n");
        return 1;
    }
    const double n = static_cast<double>(stored);
    std::printf("messages %ld\nparse_ms %.4f\nstore_ms %.4f\nfiles_ms %.4f\nrows_ms %.4f\nrules_ms %.4f\nmarked %ld\n",
                stored, parseMs / n, storeMs / n, filesMs / n, (storeMs - filesMs) / n, rulesMs / n, marked);
    return 0;
}
