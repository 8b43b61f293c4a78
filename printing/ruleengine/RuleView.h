#pragma once
// The row of the database view ruleview for one message: the From address, the sender's
// display name and the Subject of its first header ("" where the message has none).

#include <string>

class CDBConnection;

namespace qv::rules {

struct RuleViewRow {
    std::string senderAddress;
    std::string senderName;
    std::string subject;
};

// Reads the message's row (its ID a bound value) on connection. False when the query fails or
// gives no row.
[[nodiscard]] bool ReadRuleView(CDBConnection* connection, long messageID, RuleViewRow* row);

// True when the message is a fragment of a message/partial set (its header row has the subtype
// "partial"): only a piece of a message, which has nothing the PrintWorker could print. Such a
// message reaches the Rule Engine only when its set was given up as incomplete.
[[nodiscard]] bool IsPartialFragment(CDBConnection* connection, long messageID);

} // namespace qv::rules
