#include "parser/ParseLoop.h"

#include "charstring/CharString.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEMailMsgIDIterator.h"
#include "mailstore/CEMailMessage.h"
#include "mailstore/Transaction_private.h"
#include "parser/CMessage.h"
#include "parser/CombinePartialMessages.h"
#include "parser/CrashRecovery.h"
#include "parser/DriverHost.h"
#include "parser/OutputMessage.h"
#include "parser/ParsedBatch.h"
#include "parser/ParseMessage.h"
#include "parser/ParserFailure.h"
#include "parser/ParserLog.h"

#include <cstdio>
#include <exception>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace qv::mime {

namespace {

// A message whose parse the relay did not live through more often than this (it was killed,
// it crashed, or the machine stopped, each time while that message was parsed) is set aside:
// it goes to the mail program unparsed, so that it cannot stop the relay at every transaction.
constexpr long kMaxInterruptedParses = 3;

// The text of whatever the parser threw.
std::string ExceptionText()
{
    try {
        throw;
    } catch (const char* text) {
        return text ? text : "";
    } catch (const CharString& text) {
        return text.GetSafeBufferPtr();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown exception!";
    }
}

std::string Formatted(const std::string& format, unsigned a, unsigned b)
{
    if (format.empty())
        return {};
    char text[256];
    std::snprintf(text, sizeof text, format.c_str(), a, b);
    return text;
}

// The IDs are read before any message is handled, so the pass never reads while it writes.
std::vector<long> MessageIDs(CDBConnection* connection, eMessageType type)
{
    std::vector<long> ids;
    CDBEMailMsgIDIterator walk(connection, 1, type, eStateNew);
    long id = 0;
    while (walk.Next(id))
        ids.push_back(id);
    return ids;
}

void ReportError(const std::string& line, const RunControl& control)
{
    if (control.errorsToStdout)
        std::printf("%s\n", line.c_str());
    else
        DriverLog(kLogError, line);
}

void ReportParseFailure(const std::string& text, const RunControl& control)
{
    ReportError("Message Could not be parsed. (" + text + ")", control);
}

// The count of a new message's parses that never ended is kept in its row's MessageDateTime,
// which the fetchers write as 0 and nothing else reads: it survives whatever ends the relay,
// and needs no column that an installed store lacks. It goes up (committed) before each parse;
// a parse that ends leaves the message parsed (the count no longer matters), or new and
// waiting, and then sets the count back. (A message/partial fragment that goes back to state 1
// to wait for its set starts again from 0, PartialSetHold.cpp.)
bool SetInterruptedParses(CDBConnection* connection, long id, long count)
{
    return connection->DBExecute("UPDATE Message SET MessageDateTime = ? WHERE ID = ?", {count, id}) == 1;
}

// A message that the machine, not the message, keeps from being stored now.
void LogWaiting(long id, const std::string& why)
{
    DriverLog(kLogError, "Message " + std::to_string(id) + " could not be stored now (" + why +
                             "); it waits for the next transaction.");
}

// Reads message id for its parse (its count of parses that never ended into *interrupted); false
// when it is not parsed now: set aside after too many of them (state 4), or its file cannot be
// read at the moment.
bool ReadForParse(CDBConnection* connection, CEMailMessage* message, const RunControl& control, long* interrupted)
{
    const long id = message->GetID();
    if (!message->DBGet(connection))
        return false;
    *interrupted = message->GetDatetime() > 0 ? message->GetDatetime() : 0;
    if (*interrupted > kMaxInterruptedParses) {
        ReportError("Message " + std::to_string(id) + " (" + message->GetDataCStr() +
                        ") was being parsed when the relay ended, " + std::to_string(*interrupted) +
                        " times; it goes to the mail program unparsed.",
                    control);
        message->DBUpdateState(eStateProcessed, connection);
        return false;
    }
    if (!message->GetDataStream()) {
        DriverLog(kLogWarning, "Message " + std::to_string(id) + " cannot be read now; it waits for the next transaction.");
        return false;
    }
    return true;
}

// The parse of a message read by ReadForParse whose count is committed (counted) or could not be:
// 1 when it was stored.
unsigned ParseRead(CDBConnection* connection, CEMailMessage* message, long interrupted, bool counted,
                   const RunControl& control, ParsedBatch* batch)
{
    const long id = message->GetID();
    std::istream* stream = message->GetDataStream();
    DriverLog(kLogVerbose, "Calling ParseOneMessage. Msg ID " + std::to_string(id));
    try {
        int stored = ParseOneMessage(connection, message, stream, batch);
        DriverLog(kLogVerbose, "Processed Message");
        // Stored, the message waits only for its part files to reach the disk (ParsedBatch): its
        // parse ended, and an end of the relay before then is no fault of the message's.
        if (stored == 1 && counted)
            (void)SetInterruptedParses(connection, id, interrupted);
        return stored == 1 ? 1 : 0;
    } catch (const MachineFailure& failure) {
        // Not the message's fault (a full disk, a folder that cannot be made): it waits.
        LogWaiting(id, failure.what());
        if (counted)
            (void)SetInterruptedParses(connection, id, interrupted);
        return 0;
    } catch (...) {
        std::string text = ExceptionText();
        ReportParseFailure(text, control);
        if (stream->bad()) {
            DriverLog(kLogWarning, "Message " + std::to_string(id) + " could not be read; it waits for the next transaction.");
            if (counted)
                (void)SetInterruptedParses(connection, id, interrupted);
            return 0;
        }
        // It would fail the same way every time: it goes on to the mail program unprinted.
        message->DBUpdateState(eStateProcessed, connection);
        return 0;
    }
}

// One message on its own, its count committed before its parse, its rows in a transaction of
// their own: 1 when it was stored.
unsigned HandleMessage(CDBConnection* connection, long id, const RunControl& control, ParsedBatch* batch)
{
    CEMailMessage message(id, 1);
    long interrupted = 0;
    if (!ReadForParse(connection, &message, control, &interrupted))
        return 0;
    // A message is stored once, however often its parse was interrupted before.
    if (!RemoveInterruptedParse(connection, id))
        return 0;
    connection->DBClearStoreFailure();
    const bool counted = SetInterruptedParses(connection, id, interrupted + 1);
    if (!counted && connection->DBStoreFailed()) {
        // Busy past the time-out, full or unreachable: the store could not take the message's
        // rows either.
        LogWaiting(id, "The mail store cannot take the message now");
        return 0;
    }
    return ParseRead(connection, &message, interrupted, counted, control, batch);
}

// The status line of the pass: message number of count.
void ShowParsing(const RunControl& control, eMessageType type, std::size_t number, long count)
{
    if (control.interactive && type == eTypeFetched)
        DriverStatus(Formatted(DriverString(kStringParsing), static_cast<unsigned>(number),
                               static_cast<unsigned>(count)));
}

// A group: up to ParsedBatch::kGroupMessages messages from ids[*next] on, stored in one
// transaction (ParsedBatch). Their counts go up together, committed before the first parse, and
// back in the group's transaction; so when the relay ends during the group, each of its messages
// counts a parse that never ended, and is parsed on its own from then on (HandleMessage): the
// count of the message that ended the relay grows by its own parses alone. A message that
// counts one already ends the group's messages before it. *next moves past the messages
// handled; the number stored.
unsigned HandleGroup(CDBConnection* connection, const std::vector<long>& ids, std::size_t* next,
                     const RunControl& control, eMessageType type, long count, ParsedBatch* batch)
{
    struct Member {
        std::size_t number; // in the pass
        std::unique_ptr<CEMailMessage> message;
    };
    std::vector<Member> members;
    while (*next < ids.size() && members.size() < ParsedBatch::kGroupMessages) {
        if (control.runFlag && control.runFlag->load() == 0)
            break;
        auto message = std::make_unique<CEMailMessage>(ids[*next], 1);
        long interrupted = 0;
        const bool read = ReadForParse(connection, message.get(), control, &interrupted);
        if (read && interrupted > 0)
            break; // on its own
        ++*next;
        if (read && RemoveInterruptedParse(connection, message->GetID()))
            members.push_back({*next, std::move(message)});
    }
    if (members.empty())
        return 0;
    connection->DBClearStoreFailure();
    const int counted = qv::db::InTransaction(connection, [&] {
        for (const Member& member : members)
            if (!SetInterruptedParses(connection, member.message->GetID(), 1))
                return false;
        return true;
    });
    if (!counted || !batch->OpenGroup()) {
        const bool storeFailed = counted || connection->DBStoreFailed();
        bool restoring = counted;
        unsigned alone = 0;
        for (const Member& member : members) {
            if (!storeFailed) {
                // Counted one by one instead.
                alone += HandleMessage(connection, member.message->GetID(), control, batch);
                continue;
            }
            LogWaiting(member.message->GetID(), "The mail store cannot take the message now");
            if (restoring)
                restoring = SetInterruptedParses(connection, member.message->GetID(), 0);
        }
        return alone;
    }
    unsigned stored = 0;
    std::size_t parsed = 0;
    for (; parsed < members.size(); ++parsed) {
        if (control.runFlag && control.runFlag->load() == 0)
            break;
        ShowParsing(control, type, members[parsed].number, count);
        connection->DBClearStoreFailure();
        stored += ParseRead(connection, members[parsed].message.get(), 0, true, control, batch);
        if (connection->DBStoreFailed()) {
            ++parsed; // the group's transaction may be lost with it: the group ends here
            break;
        }
    }
    // Those not parsed wait for a later pass, without a parse counted (as far as the store lets).
    const bool storeFailed = connection->DBStoreFailed();
    bool restoring = true;
    for (std::size_t i = parsed; i < members.size(); ++i) {
        if (storeFailed)
            LogWaiting(members[i].message->GetID(), "The mail store cannot take the message now");
        if (restoring)
            restoring = SetInterruptedParses(connection, members[i].message->GetID(), 0);
    }
    return batch->CloseGroup() ? stored : 0;
}

} // namespace

int ParseOneMessage(CDBConnection* connection, CEMailMessage* message, std::istream* stream, ParsedBatch* batch)
{
    std::unique_ptr<CMessage> parsed(ParseMessage(stream));
    if (!parsed)
        return 0;
    ParserLog(kLogVerbose, "Calling OutputMessage()");
    int stored = OutputMessage(connection, message, parsed.get(), batch);
    if (!stored)
        ParserLog(kLogVerbose, "OutputMessage failed!");
    return stored;
}

unsigned RunParsePass(CDBConnection* connection, eMessageType type, const RunControl& control)
{
    std::unique_ptr<CDBConnection> own;
    if (!connection) {
        own = std::make_unique<CDBConnection>();
        connection = own.get();
        // A parse whose commit a crash of the machine takes back leaves its message new: it is
        // parsed again, and the start-up sweep removes the part files no row names. So the
        // parser's commits need not wait for the disk.
        if (own->IsConnected())
            (void)own->DBDeferCommitSync();
    }
    long count = 0;
    if (control.interactive) {
        count = CMsg().DBGetMsgCount(1, eStateNew, connection);
        if (count <= 0)
            return 0;
        if (type == eTypeReassembled) {
            DriverStatus(DriverString(kStringCombining));
            DriverLog(kLogEvent, "Combining partials...");
        }
    }
    unsigned stored = 0;
    ParsedBatch batch(connection);
    const bool callersTransaction = connection->IsInTransaction();
    const std::vector<long> ids = MessageIDs(connection, type);
    for (std::size_t next = 0; next < ids.size();) {
        if (control.runFlag && control.runFlag->load() == 0)
            break;
        const std::size_t first = next;
        // Inside a transaction of the caller's no group can begin: every message goes on its own.
        if (!callersTransaction)
            stored += HandleGroup(connection, ids, &next, control, type, count, &batch);
        if (next == first && next < ids.size() && (!control.runFlag || control.runFlag->load() != 0)) {
            // So does a message whose parse never ended before.
            ShowParsing(control, type, next + 1, count);
            stored += HandleMessage(connection, ids[next++], control, &batch);
        }
        if (batch.Due())
            (void)batch.Pass();
    }
    (void)batch.Finish();
    return stored;
}

unsigned RunMessageDriver(CDBConnection* connection, const RunControl& control)
{
    unsigned stored = RunParsePass(connection, eTypeFetched, control);
    {
        CDBConnection own;
        CombinePartialMessages(&own);
    }
    return stored + RunParsePass(connection, eTypeReassembled, control);
}

} // namespace qv::mime
