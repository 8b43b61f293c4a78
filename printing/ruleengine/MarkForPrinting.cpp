#include "printing/ruleengine/MarkForPrinting.h"

#include "printing/ruleengine/PrefixSubject.h"

namespace qv::rules {

int MarkForPrinting(long messageID, eMessageState state, CDBConnection* connection)
{
    CMsg message(messageID, 1);
    if (!message.DBUpdateState(state, connection))
        return 0;
    if (state == eStateToPrint)
        (void)PrefixSubject(message.DBGetDataCStr(connection));
    return 1;
}

} // namespace qv::rules
