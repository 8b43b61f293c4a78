#include "printing/printworker/PrintRecord.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBKeptQuery.h"
#include "mailstore/CMsg.h"

namespace qv::printworker {

bool ReadPrintRecord(CDBConnection& connection, long messageID, PrintRecord* record)
{
    CDBKeptQuery query(&connection, "SELECT type, MessageDateTime FROM Message WHERE ID = ? AND state = ?",
                       {messageID, eStateToPrint});
    long count = 0;
    if (!query.Ran() || !query.Rows().Fetch() || !query.Rows().GetLong(1, &record->type) ||
        !query.Rows().GetLong(2, &count))
        return false;
    record->endedPrints = count < 0 ? -count : 0;
    return true;
}

bool CountPrintBegun(CDBConnection& connection, long messageID, const PrintRecord& record)
{
    return connection.DBExecute("UPDATE Message SET MessageDateTime = ? WHERE ID = ? AND state = ?",
                                {-(record.endedPrints + 1), messageID, eStateToPrint}) == 1;
}

bool MarkPrinted(CDBConnection& connection, long messageID, const PrintRecord& record)
{
    return connection.DBExecute("UPDATE Message SET state = ?, MessageDateTime = 0 WHERE ID = ? AND state = ?",
                                {StateOnceProcessed(record.type), messageID, eStateToPrint}) == 1;
}

} // namespace qv::printworker
