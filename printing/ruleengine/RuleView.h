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

} // namespace qv::rules
