#pragma once
// CPrintStepMessages: the messages one print step handles, taken right before it runs, and
// their moves once it has run. The PrintWorker moves each message it prints on as soon as its
// parts are with the print system; these moves take what it did not move. Only these messages
// move:
//   - parsed messages the Rule Engine did not choose for printing (state 2), and the messages
//     chosen for printing (state 3) that the PrintWorker reached, go on: fetched ones (type 1)
//     to state 4 (ready for the user's mail program), reassembled ones (type 2, joined from
//     message/partial fragments that reach the mail program themselves) to state 5;
//   - reassembled messages the parser could not store (state 4) go to state 5;
//   - messages chosen for printing that the print step did not reach stay in state 3 and print
//     in the next transaction; messages not yet parsed (state 1) are not touched.
// Each move applies only while the message is still in the state it was seen in. The moves are
// made in one transaction.

#include <cstddef>
#include <vector>

class CDBConnection;

class CPrintStepMessages {
public:
    struct Row {
        long id;
        long type;
        long state;
    };

    // Reads the messages of userID that the print step handles. False when the query failed
    // (nothing is moved then).
    bool Take(CDBConnection* connection, long userID);
    // The messages in state 3, which the print step prints in ID order.
    std::size_t ToPrintCount() const;
    // Moves the messages as described above; printedCount is how many of the state-3 messages
    // (in ID order) the print step began. Returns how many rows moved.
    long MoveOn(CDBConnection* connection, std::size_t printedCount) const;

    const std::vector<Row>& Rows() const { return m_rows; }

private:
    // Runs every move; false when a statement failed. *moved counts the rows moved.
    bool MoveEach(CDBConnection* connection, std::size_t printedCount, long* moved) const;

    std::vector<Row> m_rows; // in ID order
    bool m_taken = false;
};
