#include "host/CPrintStepMessages.h"

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBStatement.h"
#include "mailstore/CMsg.h"

bool CPrintStepMessages::Take(CDBConnection* connection, long userID)
{
    m_rows.clear();
    CDBStatement query(connection);
    m_taken = query.Execute("SELECT ID, TYPE, STATE FROM MESSAGE WHERE USERID = ? AND "
                            "(STATE = ? OR STATE = ? OR (TYPE = ? AND STATE = ?)) ORDER BY ID",
                            {userID, eStateParsed, eStateToPrint, eTypeReassembled, eStateProcessed}) != 0;
    while (m_taken && query.Fetch()) {
        Row row{};
        if (query.GetLong(1, &row.id) && query.GetLong(2, &row.type) && query.GetLong(3, &row.state))
            m_rows.push_back(row);
    }
    return m_taken;
}

std::size_t CPrintStepMessages::ToPrintCount() const
{
    std::size_t count = 0;
    for (const Row& row : m_rows)
        count += row.state == eStateToPrint ? 1 : 0;
    return count;
}

long CPrintStepMessages::MoveOn(CDBConnection* connection, std::size_t printedCount) const
{
    // All moves in one transaction: one commit, not one per message. Should it fail, each move
    // is tried on its own, so that no printed message stays to be printed again.
    if (connection->DBBeginTransaction()) {
        long moved = 0;
        if (MoveEach(connection, printedCount, &moved) && connection->DBCommitTransaction())
            return moved;
        if (connection->IsInTransaction())
            connection->DBRollbackTransaction();
    }
    long moved = 0;
    (void)MoveEach(connection, printedCount, &moved);
    return moved;
}

bool CPrintStepMessages::MoveEach(CDBConnection* connection, std::size_t printedCount, long* moved) const
{
    bool all = true;
    std::size_t toPrintSeen = 0;
    for (const Row& row : m_rows) {
        if (row.state == eStateToPrint && toPrintSeen++ >= printedCount)
            continue; // not reached: prints next time
        const long target = StateOnceProcessed(row.type);
        if (target == row.state)
            continue;
        long changed = 0;
        if (!connection->DBExecute("UPDATE MESSAGE SET STATE = ? WHERE ID = ? AND STATE = ?",
                                   {target, row.id, row.state}, &changed))
            all = false;
        else if (changed > 0)
            *moved += changed;
    }
    return all;
}
