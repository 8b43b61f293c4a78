#include "localpop/PopDepotStrings.h"

#include "popfetch/ResourceString.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace qv::popdepot {

namespace {

const StringTableEntry kStrings[] = {
    {kStrSocketsFailed, "Windows sockets initialization failed."},
    {kStrIdleTimeout, "-ERR POP3 server abnormal shutdown: Timeout waiting for client command."},
    {kStrReady, "+OK POP3 server ready."},
    {kStrNotSupported, "-ERR Command %s not supported."},
    {kStrBye, "+OK POP3 server breaking connection."},
    {kStrTooManyArgs, "-ERR Too many arguments for "},
    {kStrUnknownCommand, "-ERR Unknown command: \"%s\"."},
    {kStrOk, "+OK"},
    {kStrSendPass, "+OK Please send PASS command."},
    {kStrInUse, "-ERR %s mailbox already in use. "},
    {kStrNoMessages, "+OK No messages in mailbox."},
    {kStrOneMessage, "+OK 1 message."},
    {kStrMessages, "+OK %d messages."},
    {kStrTwoNumbers, "%d %d"},
    {kStrDeleted, "+OK Message %s deleted."},
    {kStrIsDeleted, "-ERR Message %s has been deleted."},
    {kStrNotFound, "-ERR Message %s not found."},
    {kStrReadyFor, "+OK %d messages ready for %s."},
    {kStrUnknownUser, "-ERR Unknown user."},
    {kStrNeedUser, "-ERR Invalid command; valid commands: USER, QUIT."},
    {kStrNeedPass, "-ERR Invalid command; valid commands: PASS, USER, QUIT."},
    {kStrTransaction, "-ERR Invalid command; valid commands: DELE, LIST, NOOP, RETR, RSET, STAT, TOP, or QUIT."},
    {kStrBadLogon, "-ERR Invalid user ID or password, please try again."},
    {kStrNotANumber, "-ERR Invalid message ID. %s is not a number."},
    {kStrEmptyNumber, "-ERR Invalid message ID. Not a number."},
    {kStrOutOfRange, "-ERR Invalid message ID. Number %s out of range."},
    {kStrNumberRequired, "-ERR Message number required (e.g. %s )."},
    {kStrAlreadyDeleted, "-ERR Message %s has been deleted."},
    {kStrOneReadyFor, "+OK 1 message ready for %s."},
    {kStrApopArgs, "-ERR APOP requires a name and digest."},
    {kStrTopArgs, "-ERR TOP requires a message ID and line count."},
    {kStrRetrieving, "Retrieving message "},
    {kStrUidlAccepted, "+OK UIDL command accepted."},
    {kStrLineTooLong, "-ERR Command line too long."},
    {kStrCannotRead, "-ERR Message %s cannot be read now."},
    {kStrTooManyConnections, "-ERR Too many connections; try again later."},
    {kStrMailboxNotRead, "-ERR The mailbox has not been read yet; try again later."},
    {kStrTooManyInvalid, "-ERR Too many invalid commands."},
};

constexpr const char* kMissingText = "Cannot load string resource!";
constexpr UINT kFirstString = kStrSocketsFailed;
constexpr UINT kLastString = kStrTooManyInvalid;

} // namespace

void RegisterPopDepotStrings()
{
    static std::once_flag once;
    std::call_once(once, [] { ResourceString::RegisterOwnStringTable(kStrings); });
}

std::string PopString(UINT id)
{
    // Read from the table once: every reply needs a text, and a look into the table takes the
    // lock of all the string tables, which every connection would otherwise take in turn.
    static const std::vector<std::string> texts = [] {
        RegisterPopDepotStrings();
        std::vector<std::string> loaded;
        for (UINT n = kFirstString; n <= kLastString; ++n) {
            ResourceString text;
            loaded.emplace_back(text.LoadString(n) ? text.GetSafeBufferPtr() : kMissingText);
        }
        return loaded;
    }();
    if (id < kFirstString || id > kLastString)
        return kMissingText;
    return texts[id - kFirstString];
}

std::string FormatPopString(UINT id, ...)
{
    std::string format = PopString(id);
    va_list args;
    va_start(args, id);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format.c_str(), args);
    va_end(args);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format.c_str(), again);
    }
    va_end(again);
    return text;
}

} // namespace qv::popdepot
