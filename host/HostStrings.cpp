#include "host/HostStrings.h"

#include "platform/resources/Resources.h"

namespace qv::host {

namespace {

const StringTableEntry kStrings[] = {
    {kStrCheckingLog, "%c. Checking for new messages..."},
    {kStrPullFailedStatus, "Unable to communicate with mail server."},
    {kStrPullFailedLog, "PollPopDepot failed\n"},
    {kStrParsingStatus, "Processing new messages..."},
    {kStrParsingLog, "Parsing Messages...\n"},
    {kStrRulesStatus, "Applying printing rules to new messages"},
    {kStrRulesLog, "Filtering Messages...\n"},
    {kStrPrintStatus, "Looking for messages to print..."},
    {kStrPrintLog, "Looking for Messages to Print...\n"},
    {kStrProcessedLog, "Setting Messages to 'processed'\n"},
    {kStrFinishedLog, "Finished processing messages\n"},
    {kStrNoNewMessagesLog, "No new messages\n"},
    {kStrDatabaseErrorStatus, "Internal database error"},
    {kStrDatabaseErrorLog, "Database Exception in POP thread, see thread return value\n"},
    {kStrInternalErrorStatus, "Internal error"},
    {kStrUnexpectedErrorStatus, "Unexpected internal error"},
    {kStrUnknownExceptionLog, "Unknown Exception in POP thread\n"},
    {kStrTransactionDoneLog, "---- Pop transaction and mail processing complete\n"},
    {kStrCheckingStatus, "Checking for new messages..."},
    {kStrDeleteExamining, "DeleteOldMessages: examining message %d\n"},
    {kStrDeleteFileMissing, "DeleteOldMessages: file missing, deleting DB records\n"},
    {kStrDeleteExpired, "DeleteOldMessages: message expired\n"},
    {kStrDeleteNotExpired, "DeleteOldMessages: message not expired, continuing\n"},
    {kStrConfirmClose, "Are you sure you want to shut down Quorvex?"},
    {kStrConfirmCaption, "Please confirm"},
    {kStrUpgradeQuestion,
     "The Quorvex upgrade was not completely installed. Would you like to reinstall the upgrade?"},
    {kStrUnreadConfirmClose, "There are unread messages waiting.  Are you sure you want to shut down Quorvex?"},
    {kStrErrorCaption, "Quorvex Error"},
    {kStrSelfTestQuestion,
     "Quorvex could not get the mail from the server. Would you like to run the self test?"},
    {kStrDiskFull,
     "There is not enough space on your hard drive to store your mail. Please make some room by moving or "
     "deleting some files (at least 2 megabytes recommended) and then try again."},
    {kStrDiskShort,
     "There is not enough space on your hard drive to store your mail: at least %u more megabytes are needed.\n"
     "Please make some room by moving or deleting some files, and then try again."},
};

} // namespace

std::string LoadHostString(UINT id)
{
    static HINSTANCE module = RegisterStringTable("Quorvex", kStrings);
    return LoadStringText(module, id);
}

} // namespace qv::host
