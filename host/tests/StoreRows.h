#pragma once
// What the mail store holds, read by the test process through the mail store's own classes on
// the data source "Quorvex" (the ODBC environment must be started).

#include <string>
#include <vector>

namespace mainroad {

struct MessageRow {
    long id = 0;
    long type = 0;
    long state = 0;
    std::string path;
};

// Every Message row, in ID order.
std::vector<MessageRow> MessageRows();
// The number of rows of a table of the schema; -1 when it cannot be read.
long RowCount(const std::string& table);
// What the store keeps of a message: for each of its header rows, in order, a line
// "header: <subject> | from <name> <address> | date <headerDateTime>", then a line
// "part: <type>/<subtype> <size of the body file>" for each of the header's parts, followed by
// its name and filename parameters (" name=<value>").
std::string StoredSummary(long msgID);

} // namespace mainroad
