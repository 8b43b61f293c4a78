#include "printing/printworker/PrintLoop.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEMailContentIDIterator.h"
#include "mailstore/CDBEMailContentParameterIterator.h"
#include "mailstore/CDBEMailMsgIDIterator.h"
#include "mailstore/CDBFldIDIterator.h"
#include "mailstore/CEMailContent.h"
#include "mailstore/CEMailContentParameter.h"
#include "mailstore/CEMailHeader.h"
#include "mailstore/CEMailMessage.h"
#include "mailstore/LogText.h"
#include "printing/printworker/HeaderBlockText.h"
#include "printing/printworker/MessageContext.h"
#include "printing/printworker/PartPrinter.h"
#include "printing/printworker/PrintWorkerModule.h"
#include "printing/printworker/PrintRecord.h"
#include "printing/printworker/PrintWorkerStrings.h"
#include "printing/printworker/TextDecoding.h"

#include <exception>
#include <vector>

namespace qv::printworker {

namespace {

std::string Text(const CharString* text)
{
    return text ? std::string(text->GetSafeBufferPtr(), text->ByteLength()) : std::string();
}

// The IDs of the message's header rows, in database order.
std::vector<long> HeaderIDs(CDBConnection& connection, long messageID)
{
    std::vector<long> ids;
    long id = 0;
    CDBFldIDIterator headers(&connection, 1, eDBCLong, &id, sizeof id, CEMailHeader::GetDBTableName(),
                             CEMailHeader::GetDBColNameID(), CEMailHeader::GetDBColNameMsgID(), messageID);
    while (headers.Next())
        ids.push_back(id);
    return ids;
}

// The part name (the first non-empty Content-Type "name" or Content-Disposition "filename") and
// the Content-Type charset, from the part's parameter rows.
void ReadParameters(CDBConnection& connection, long partID, PrintPart* part)
{
    CDBEMailContentParameterIterator parameters(&connection, partID);
    for (long id = 0; parameters.Next(id);) {
        CEMailContentParameter parameter(partID, id);
        const enumListType list = parameter.DBGetParameterType(&connection);
        const enumAttribute attribute = parameter.DBGetAttributeType(&connection);
        const std::string value = Text(parameter.DBGetValue(&connection));
        if (value.empty())
            continue;
        const bool isName = (list == eListContentType && attribute == eAttributeName) ||
                            (list == eListDisposition && attribute == eAttributeFilename);
        if (isName && part->partName.empty())
            part->partName = value;
        if (list == eListContentType && attribute == eAttributeCharset && part->charset.empty())
            part->charset = value;
    }
}

// The parts of one message that print, each its own job. A message, written by anyone, may
// hold thousands of parts (the parser keeps up to 10,000), and each job takes at least a sheet
// with its header block: the printer would run on for hours with nobody at it. Real mail with
// more than a few dozen printable parts is rare, and 100 sheets is less than a tray holds.
constexpr unsigned kMaxPrintJobsPerMessage = 100;

// Reads a stored part into *part unless it belongs to an HTML page (which prints it) or cannot
// be read; true when it prints on its own.
bool ReadPrintablePart(CDBConnection& connection, long messageID, long headerID, long partID, PrintPart* part)
{
    CEMailContent content(headerID, partID);
    if (!Text(content.DBGetContentid(&connection)).empty() || !Text(content.DBGetLocation(&connection)).empty())
        return false;
    if (!content.DBGet(&connection))
        return false;
    part->messageID = messageID;
    ReadParameters(connection, partID, part);
    part->type = Text(content.GetType());
    part->subtype = Text(content.GetSubtype());
    part->dataPath = Text(content.GetData());
    return true;
}

int PrintMessage(CDBConnection& connection, long messageID, PrintTally* tally)
{
    const std::vector<long> headers = HeaderIDs(connection, messageID);
    // The header block shows the message's own header, the first stored; an attached message
    // stores a header of its own after it.
    CEMailHeader header(messageID, headers.empty() ? 0 : headers.front());
    CurrentHeaderScope current(&header);
    unsigned jobs = 0;
    unsigned leftOut = 0;
    for (long headerID : headers) {
        CDBEMailContentIDIterator parts(&connection, headerID);
        for (long partID = 0; parts.Next(partID);) {
            PrintPart part;
            if (!ReadPrintablePart(connection, messageID, headerID, partID, &part))
                continue;
            if (jobs == kMaxPrintJobsPerMessage) {
                ++leftOut;
                continue;
            }
            ++jobs;
            if (const int result = PrintContentPart(part, tally))
                return result;
        }
    }
    if (leftOut != 0)
        Log(kLogWarning, "Message ID " + std::to_string(messageID) + ": " + std::to_string(leftOut) +
                             " more part(s) were not printed; one message prints at most " +
                             std::to_string(kMaxPrintJobsPerMessage) + " parts.");
    return 0;
}

// The IDs of the messages chosen for printing, oldest first.
std::vector<long> MessagesToPrint(CDBConnection& connection)
{
    std::vector<long> ids;
    CDBEMailMsgIDIterator messages(&connection, kPrintUserID, 0, eStateToPrint);
    for (long id = 0; messages.Next(id);)
        ids.push_back(id);
    return ids;
}

// A message during whose print the relay ended kMaxEndedPrints times in a row: it would end it
// again (a loop of crashes at every start) or at best print once more what it printed before. It
// goes to the mail program unprinted, named in the log by its sender and subject.
void SetAside(CDBConnection& connection, long messageID, const PrintRecord& record)
{
    HeaderBlockText block;
    try {
        const std::vector<long> headers = HeaderIDs(connection, messageID);
        if (!headers.empty()) {
            CEMailHeader header(messageID, headers.front());
            block = ReadHeaderBlock(header, &connection);
        }
    } catch (...) {
        // Named by its number alone.
    }
    const std::string sender = block.from.empty() ? std::string("(no sender)") : ToUtf8(block.from.front());
    Log(kLogError, qv::logtext::Fit("Message " + std::to_string(messageID) +
                                        " from {}, \"{}\", is not printed: Quorvex ended twice in a row while printing "
                                        "it. It goes to the mail program unprinted.",
                                    {sender, ToUtf8(block.subject)}));
    (void)MarkPrinted(connection, messageID, record);
}

} // namespace

std::vector<std::string> MessageFilesIn(CDBConnection& connection, long messageID, const std::string& folder)
{
    std::vector<std::string> names;
    for (long headerID : HeaderIDs(connection, messageID)) {
        // A stored path is at most PATH_MAX bytes; a longer one (cut) names no file of the folder.
        char data[4097];
        CDBFldIDIterator paths(&connection, 1, eDBCChar, data, sizeof data, CEMailContent::GetDBTableName(),
                               CEMailContent::GetDBColNameData(), CEMailContent::GetDBColNameHdrID(), headerID);
        for (data[0] = '\0'; paths.Next(); data[0] = '\0') {
            const std::string path = data;
            const std::size_t slash = path.find_last_of('/');
            if (slash == folder.size() && path.starts_with(folder) && slash + 1 < path.size())
                names.push_back(path.substr(slash + 1));
        }
    }
    return names;
}

int PrintAll()
{
    CDBConnection connection;
    CurrentConnectionScope current(&connection);
    // Read before the first print: each message moves on as it is printed, and no read cursor
    // stays open meanwhile.
    const std::vector<long> ids = MessagesToPrint(connection);
    if (ids.empty())
        return 0;
    const std::size_t count = ids.size();
    PrintTally tally;
    unsigned n = 0;
    int result = 0;
    for (auto id = ids.begin(); result == 0 && IsRunning() && id != ids.end(); ++id) {
        ++n;
        SetStatus(FormatPrintWorkerString(kStrPrintingMessage, n, static_cast<unsigned>(count)));
        Log(kLogVerbose, "Printing message ID " + std::to_string(*id) + " (" + std::to_string(n) + " of " +
                             std::to_string(count) + ")");
        PrintRecord record;
        if (!ReadPrintRecord(connection, *id, &record))
            continue; // moved on meanwhile
        if (record.endedPrints >= kMaxEndedPrints) {
            SetAside(connection, *id, record);
            continue;
        }
        (void)CountPrintBegun(connection, *id, record);
        try {
            result = PrintMessage(connection, *id, &tally);
        } catch (const std::exception& e) {
            Log(kLogError, "Printing message ID " + std::to_string(*id) + " stopped: " + e.what());
        } catch (...) {
            Log(kLogError, "Printing message ID " + std::to_string(*id) + " stopped by an unknown error");
        }
        // Its parts are with the print system (a stop during its print, too, leaves it printed
        // as far as it got): it prints no more.
        (void)MarkPrinted(connection, *id, record);
    }
    Log(kLogEvent, "Printed " + std::to_string(tally.printed) + " part(s); " + std::to_string(tally.notices) +
                       " notice page(s) in place of parts that cannot be printed; " +
                       std::to_string(tally.failed) + " part(s) failed");
    return result;
}

} // namespace qv::printworker
