// Holding back the fragments of an incomplete message/partial set, or giving the set up.

#include "mailstore/CDBConnection.h"
#include "mailstore/CMsg.h"
#include "parser/CombinePartialMessages.h"
#include "parser/ParserLog.h"
#include "parser/PartialSets_private.h"

#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace qv::mime {

namespace {

// When the oldest of the fragments was fetched (its message file written); nullopt when no
// file can be looked at.
std::optional<long> OldestFetch(const std::vector<const FragmentRow*>& held)
{
    std::optional<long> oldest;
    for (const FragmentRow* row : held) {
        struct stat info {};
        if (stat(row->messageFile.c_str(), &info) != 0)
            continue;
        long fetched = static_cast<long>(info.st_mtime);
        if (!oldest || fetched < *oldest)
            oldest = fetched;
    }
    return oldest;
}

void RemoveFragmentFile(const FragmentRow& row)
{
    if (!row.fragmentFile.empty())
        unlink(row.fragmentFile.c_str());
}

// The fragment goes back to state 1 without its rows, which its next parse makes anew; the count
// of its parses that never ended starts again (ParseLoop.cpp).
bool HoldBack(CDBConnection* connection, const FragmentRow& row)
{
    if (!connection->DBBeginTransaction())
        return false;
    bool ok = connection->DBExecute("DELETE FROM EMailAddressType WHERE hdrID = ?", {row.headerID}) == 1 &&
              connection->DBExecute("DELETE FROM EMailAddress WHERE hdrID = ?", {row.headerID}) == 1 &&
              connection->DBExecute("DELETE FROM EMailHeader WHERE ID = ?", {row.headerID}) == 1 &&
              connection->DBExecute("UPDATE Message SET state = ?, MessageDateTime = 0 WHERE ID = ?",
                                    {static_cast<long>(eStateNew), row.msgID}) == 1;
    if (!ok || !connection->DBCommitTransaction()) {
        connection->DBRollbackTransaction();
        return false;
    }
    RemoveFragmentFile(row);
    return true;
}

// The fragment stays parsed and goes on; its file is no longer needed, and its row no longer
// names one, so the set is never joined from it.
bool GiveUp(CDBConnection* connection, const FragmentRow& row)
{
    RemoveFragmentFile(row);
    return connection->DBExecute("UPDATE EMailHeader SET partialfilename = '' WHERE ID = ?", {row.headerID}) == 1;
}

} // namespace

bool HoldOrGiveUp(CDBConnection* connection, const std::vector<FragmentRow>& rows, long now)
{
    std::vector<const FragmentRow*> held;
    for (const FragmentRow& row : rows) {
        if (row.state == eStateParsed)
            held.push_back(&row);
    }
    if (held.empty())
        return true;
    std::optional<long> oldest = OldestFetch(held);
    bool giveUp = oldest && now - *oldest > kPartialHoldSeconds;
    if (giveUp)
        ParserLog(kLogWarning, "A message/partial set stayed incomplete for more than 24 hours; its fragments go on "
                               "as they are.");
    bool ok = true;
    for (const FragmentRow* row : held)
        ok = (giveUp ? GiveUp(connection, *row) : HoldBack(connection, *row)) && ok;
    return ok;
}

} // namespace qv::mime
