#pragma once
// The host's own texts (string table of the module "Quorvex"): status texts of the mail
// transaction, its log lines, the questions and boxes of start-up and shutdown.

#include "platform/wintypes.h"

#include <string>

namespace qv::host {

enum HostString : UINT {
    kStrCheckingLog = 7,         // "%c. Checking for new messages..."
    kStrPullFailedStatus = 8,    // "Unable to communicate with mail server."
    kStrPullFailedLog = 9,       // "PollPopDepot failed\n"
    kStrParsingStatus = 10,      // "Processing new messages..."
    kStrParsingLog = 11,         // "Parsing Messages...\n"
    kStrRulesStatus = 12,        // "Applying printing rules to new messages"
    kStrRulesLog = 13,           // "Filtering Messages...\n"
    kStrPrintStatus = 14,        // "Looking for messages to print..."
    kStrPrintLog = 15,           // "Looking for Messages to Print...\n"
    kStrProcessedLog = 16,       // "Setting Messages to 'processed'\n"
    kStrFinishedLog = 17,        // "Finished processing messages\n"
    kStrNoNewMessagesLog = 18,   // "No new messages\n"
    kStrDatabaseErrorStatus = 19,
    kStrDatabaseErrorLog = 20,
    kStrInternalErrorStatus = 21,
    kStrUnexpectedErrorStatus = 22,
    kStrUnknownExceptionLog = 23,
    kStrTransactionDoneLog = 24, // "---- Pop transaction and mail processing complete\n"
    kStrCheckingStatus = 27,     // "Checking for new messages..."
    kStrDeleteExamining = 28,    // "DeleteOldMessages: examining message %d\n"
    kStrDeleteFileMissing = 29,
    kStrDeleteExpired = 30,
    kStrDeleteNotExpired = 31,
    kStrConfirmClose = 56,
    kStrConfirmCaption = 57,
    kStrUpgradeQuestion = 58,
    kStrUnreadConfirmClose = 59,
    kStrErrorCaption = 67,       // "Quorvex Error"
    kStrSelfTestQuestion = 69,
    kStrDiskFull = 70,
    kStrDiskShort = 80,          // the disk-full box with how many megabytes are lacking (%u)
};

// The text of one of the strings above ("" for an unknown id).
std::string LoadHostString(UINT id);

} // namespace qv::host
