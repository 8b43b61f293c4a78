#include "parser/CombinePartialMessages.h"

#include "parser/ParserLog.h"
#include "parser/PartialSets_private.h"

#include <ctime>
#include <unistd.h>

namespace qv::mime {

namespace {

// One set: joined when complete, else held back or given up.
bool HandleSet(CDBConnection* connection, const std::string& id, long now)
{
    std::vector<FragmentRow> rows;
    if (!ReadFragments(connection, id, &rows))
        return false;
    bool recorded = true;
    std::vector<const FragmentRow*> set = CompleteSet(rows);
    std::string joined = set.empty() ? std::string() : JoinFragmentFiles(set);
    if (!joined.empty()) {
        recorded = RecordJoinedSet(connection, id, rows, joined);
        if (recorded) {
            for (const FragmentRow& row : rows) {
                if (!row.fragmentFile.empty())
                    unlink(row.fragmentFile.c_str());
            }
            ParserLog(kLogEvent, "Joined a message/partial set into a new message.");
            return true;
        }
        unlink(joined.c_str());
    }
    // Not joined now: tried again in the next transaction.
    return HoldOrGiveUp(connection, rows, now) && recorded;
}

} // namespace

} // namespace qv::mime

int CombinePartialMessages(CDBConnection* connection)
{
    using namespace qv::mime;
    // The sets are read once: each is handled once per run, whatever becomes of it.
    std::vector<std::string> ids;
    if (!ReadNewSetIds(connection, &ids))
        return 0;
    const long now = static_cast<long>(std::time(nullptr));
    bool ok = true;
    for (const std::string& id : ids)
        ok = HandleSet(connection, id, now) && ok;
    return ok ? 1 : 0;
}
