#pragma once
// The e-mail account pages' texts in the console's string table, and the texts they show
// directly.

#include "platform/wintypes.h"

#include <string>

namespace qv::console {

enum AccountString : UINT {
    kStrWizardMessageCaption = 1233, // caption of the wizard's password reminder
    kStrConfirmDeleteCaption = 1229, // "Confirm Delete"
    kStrAccountsPageIntro = 1328,    // the wizard page's introduction
    kStrConfirmDeleteServer = 1353,  // "Are you sure you want to delete this server?"
    kStrEnterPasswords = 1356,       // the wizard's password reminder, with the product's name
};

inline constexpr const char* kTextPasswordsDiffer =
    "The \"Password\" and \"Confirm Password\" entries do not match. Please type them in again.";
inline constexpr const char* kTextWrongService =
    "The server, %s, should belong to the %s service instead of POP3. Is it okay to change the service to %s?";
inline constexpr const char* kTextWrongServiceCaption = "Wrong Service Warning";
inline constexpr const char* kTextAccountExists = "The account %s on server %s already exists!. Please try again.";
inline constexpr const char* kTextAddAccountCaption = "Add New Account";
// The server name typed, and why it cannot be one.
inline constexpr const char* kTextBadServerName = "\"%s\" is not a server name: %s Please type it again.";
// The label of the entry, the most characters a mail server takes, the characters typed (an
// entry of ASCII characters, one byte each).
inline constexpr const char* kTextLogOnTooLong =
    "The \"%s\" entry is too long: a mail server takes at most %s characters, and it has %s. Please shorten it.";
// The label of the entry, the characters typed, how many of them fit (an entry with letters beyond
// ASCII, which take more than one byte each).
inline constexpr const char* kTextLogOnTooLongInternational =
    "The \"%s\" entry is too long: a mail server takes at most 248 bytes, and a letter such as \"\u00e9\" takes "
    "two of them, one such as \"\u65e5\" three. Of its %s characters, the first %s fit. Please shorten it.";
// Shown in the edit form of an account the relay switched off, with its count of failed checks.
inline constexpr const char* kTextSwitchedOffEdit =
    "Quorvex switched this account off after %s failed checks in a row and no longer checks it. Mend what "
    "failed (the password, say) and press OK: the account is switched on again and tried at the next check.";
inline constexpr const char* kTextNotImplemented = "Not implemented yet (use the test tab)";
inline constexpr const char* kTextWarningCaption = "Warning";
// Shown under the account's fields when the service is Plover, whose list moves on only by
// deleting what was fetched.
inline constexpr const char* kPloverServiceName = "Plover";
inline constexpr const char* kTextPloverKeepsMail =
    "Plover keeps mail on its service only by not deleting it: while \"Leave a copy of messages on server\" "
    "is set (Advanced Options), each check fetches only the unread mail on the first page of the Inbox.";

// String id of the console's table (the pages' texts are added to it on first use).
std::string LoadAccountString(UINT id);

// printf-style formatting of the pages' texts with %s arguments.
std::string FormatAccountText(const char* format, const std::string& a, const std::string& b = {},
                       const std::string& c = {});

} // namespace qv::console
