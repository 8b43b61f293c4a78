#include "printing/ruleengine/RuleView.h"

#include "mailstore/CDBKeptQuery.h"

namespace qv::rules {

bool ReadRuleView(CDBConnection* connection, long messageID, RuleViewRow* row)
{
    CDBKeptQuery query(connection, "select sender_address,sender_name,subject from ruleview where message_id = ?",
                       {messageID});
    CDBStatement& rows = query.Rows();
    if (!query.Ran() || !rows.Fetch())
        return false;
    // The texts are read whole: a keyword far into a long subject still counts.
    return rows.GetText(1, &row->senderAddress) && rows.GetText(2, &row->senderName) && rows.GetText(3, &row->subject);
}

bool IsPartialFragment(CDBConnection* connection, long messageID)
{
    CDBKeptQuery query(connection, "select count(*) from EMailHeader where msgID = ? and subtype = ?",
                       {messageID, "partial"});
    long count = 0;
    return query.Ran() && query.Rows().Fetch() && query.Rows().GetLong(1, &count) && count > 0;
}

} // namespace qv::rules
