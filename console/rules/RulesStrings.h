#pragma once
// The printing-instruction pages' texts in the console's string table.

#include "platform/wintypes.h"

#include <QString>

namespace qv::console {

enum RulesString : UINT {
    kStrSenderTooLong = 147,       // "Sender must be less than %d characters long"
    kStrSubjectTooLong = 149,      // "Subject search phrase must be ..."
    kStrBodyTooLong = 151,         // "Body search phrase must be ..."
    kStrAnyone = 153,              // "<anyone>"
    kStrQuotedKeyword = 154,       // "\"%s\""
    kStrAnyText = 155,             // "<any text>"
    kStrSummary = 156,             // "Print all messages from %s where ..."
    kStrNewInstruction = 1223,     // "New Printing Instruction"
    kStrConfirmDelete = 1228,      // "Are you sure you want to delete this printing instruction?"
    kStrConfirmDeleteCaption = 1229,
    kStrEditCaption = 1300,        // "Quorvex": the edit dialog's message caption
    kStrRulesIntro = 1338,         // the wizard step's text
    kStrNoInstructions = 1344,
    kStrNoneSelected = 1345,
    kStrAllKeywordsDeleted = 1346,
};

// A text of the console's table, with the pages' own texts registered.
QString RulesText(UINT id);

} // namespace qv::console
