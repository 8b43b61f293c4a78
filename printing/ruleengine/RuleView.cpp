#include "printing/ruleengine/RuleView.h"

#include "mailstore/CDBStatement.h"

namespace qv::rules {

bool ReadRuleView(CDBConnection* connection, long messageID, RuleViewRow* row)
{
    CDBStatement query(connection);
    if (!query.Execute("select sender_address,sender_name,subject from ruleview where message_id = ?", {messageID}) ||
        !query.Fetch())
        return false;
    // The texts are read whole: a keyword far into a long subject still counts.
    return query.GetText(1, &row->senderAddress) && query.GetText(2, &row->senderName) &&
           query.GetText(3, &row->subject);
}

bool IsPartialFragment(CDBConnection* connection, long messageID)
{
    CDBStatement query(connection);
    long count = 0;
    return query.Execute("select count(*) from EMailHeader where msgID = ? and subtype = ?", {messageID, "partial"}) &&
           query.Fetch() && query.GetLong(1, &count) && count > 0;
}

} // namespace qv::rules
