#include "parser/OutputMessage.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CEMailMessage.h"
#include "mailstore/Transaction_private.h"
#include "parser/CHeader.h"
#include "parser/CMessage.h"
#include "parser/OutputMessage_private.h"
#include "parser/ParsedBatch.h"
#include "parser/ParserFailure.h"
#include "parser/ParserLog.h"
#include "parser/ParserText.h"

#include <unistd.h>

namespace {

// Inside a transaction of the caller's (a parse pass's group, ParsedBatch) a message's rows
// are kept apart by this savepoint.
constexpr const char* kMessageSavepoint = "qv_message";

// After a failed attempt: its rows are rolled back and its body files removed.
void UndoAttempt(CDBConnection* connection, bool ownTransaction, bool savepoint, std::vector<std::string>* bodyFiles)
{
    if (ownTransaction && connection->IsInTransaction())
        connection->DBRollbackTransaction();
    else if (savepoint)
        qv::db::RollbackToSavepoint(connection, kMessageSavepoint);
    for (const std::string& path : *bodyFiles)
        unlink(path.c_str());
    bodyFiles->clear();
}

} // namespace

bool StoreParsedMessage(CDBConnection* connection, CEMailMessage* message, CMessage* parsed,
                        std::vector<std::string>* bodyFiles)
{
    CHeader* header = parsed->GetMessageHeader();
    CContent* content = parsed->GetMessageContent();
    if (!header || !content) {
        ParserLog(kLogVerbose, "!msgHeader || !msgContent");
        return false;
    }
    // A message/partial fragment's file goes with its row too.
    std::string_view fragment = TextOf(header->GetHeaderPartialFilename());
    if (!fragment.empty())
        bodyFiles->emplace_back(fragment);
    StoreContext context;
    context.connection = connection;
    context.message = message;
    context.bodyFiles = bodyFiles;
    context.headerID = OutputHeader(connection, message, header, content);
    if (context.headerID == 0) {
        ParserLog(kLogVerbose, "OutputHeader failed!");
        return false;
    }
    if (!OutputContent(context, content, false)) {
        ParserLog(kLogVerbose, "OutputContent failed!");
        return false;
    }
    return true;
}

int OutputMessage(CDBConnection* connection, CEMailMessage* message, CMessage* parsed, ParsedBatch* batch)
{
    if (!parsed->GetMessageHeader() || !parsed->GetMessageContent()) {
        ParserLog(kLogVerbose, "!msgHeader || !msgContent");
        return 0;
    }
    // The rows of the message are one transaction, or one savepoint in the caller's: a message is
    // stored whole or not at all, whatever stops the relay in between. Its new state follows when
    // its part files are on the disk (ParsedBatch).
    std::vector<std::string> bodyFiles;
    const bool ownTransaction = !connection->IsInTransaction();
    connection->DBClearStoreFailure();
    // A transaction or savepoint that cannot begin or end is the store's failure, never the
    // message's.
    bool storeFailed = ownTransaction ? !connection->DBBeginTransaction(DBIsolation::Snapshot)
                                      : !qv::db::SetSavepoint(connection, kMessageSavepoint);
    const bool savepoint = !ownTransaction && !storeFailed;
    bool stored = false;
    if (!storeFailed) {
        try {
            stored = StoreParsedMessage(connection, message, parsed, &bodyFiles);
        } catch (const MachineFailure&) {
            UndoAttempt(connection, ownTransaction, savepoint, &bodyFiles);
            throw; // the message waits for the next transaction
        } catch (...) {
            ParserLog(kLogError, "Can't store the parsed message in the database!");
        }
        if (stored)
            storeFailed = ownTransaction ? !connection->DBCommitTransaction()
                                         : !qv::db::ReleaseSavepoint(connection, kMessageSavepoint);
        stored = stored && !storeFailed;
    }
    if (stored) {
        batch->Add(message->GetID(), bodyFiles);
        return 1;
    }
    UndoAttempt(connection, ownTransaction, savepoint, &bodyFiles);
    if (storeFailed || connection->DBStoreFailed()) {
        // Busy past the time-out, full, or unreachable: the message is stored by a later
        // transaction, as when its body files cannot be written.
        throw MachineFailure("The mail store cannot take the message now");
    }
    ParserLog(kLogError, "Can't store the parsed message. Setting it to state 4.");
    message->DBUpdateState(eStateProcessed, connection);
    return 0;
}
