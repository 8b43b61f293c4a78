#include "console/rules/RulesStrings.h"

#include "console/ConsoleStrings.h"
#include "platform/resources/Resources.h"

namespace qv::console {

namespace {

const StringTableEntry kStrings[] = {
    {kStrSenderTooLong, "Sender must be less than %d characters long"},
    {kStrSubjectTooLong, "Subject search phrase must be less than %d characters long"},
    {kStrBodyTooLong, "Body search phrase must be less than %d characters long"},
    {kStrAnyone, "<anyone>"},
    {kStrQuotedKeyword, "\"%s\""},
    {kStrAnyText, "<any text>"},
    {kStrSummary, "Print all messages from %s where the subject contains %s and the body contains %s"},
    {kStrNewInstruction, "New Printing Instruction"},
    {kStrConfirmDelete, "Are you sure you want to delete this printing instruction?"},
    {kStrConfirmDeleteCaption, "Confirm Delete"},
    {kStrEditCaption, "Quorvex"},
    {kStrRulesIntro,
     "Quorvex is set to print all incoming messages.  You can change this\nsetting using the selections below."},
    {kStrNoInstructions,
     "You have not defined any printing instructions.\r\nPrint selection has been reset to 'Don't print.'"},
    {kStrNoneSelected,
     "None of your printing instructions are selected.\r\nPrint selection has been reset to 'Don't print.'"},
    {kStrAllKeywordsDeleted,
     "All keywords have been deleted from this instruction.\r\nThis instruction will be removed."},
};

} // namespace

QString RulesText(UINT id)
{
    // Adds the pages' texts to the console's one table ("SetupConsole").
    static const HINSTANCE registered = RegisterStringTable("SetupConsole", kStrings);
    (void)registered;
    return QString::fromStdString(LoadConsoleString(id));
}

} // namespace qv::console
