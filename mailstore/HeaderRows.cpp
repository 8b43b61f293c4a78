#include "mailstore/HeaderRows_private.h"

#include <string>

namespace qv::db {

namespace {

// Each statement is head + the header selection + tail; children first, so that the deletes
// work without foreign keys as with them.
struct Dependent {
    const char* head;
    const char* tail;
};

constexpr Dependent kDependents[] = {
    {"DELETE FROM EMailContentParameter WHERE contentID IN (SELECT ID FROM EMailContent WHERE hdrID IN ", ")"},
    {"DELETE FROM EMailContent WHERE hdrID IN ", ""},
    {"DELETE FROM EMailAddressType WHERE hdrID IN ", ""},
    {"DELETE FROM EMailAddress WHERE hdrID IN ", ""},
    {"DELETE FROM EMailReceived WHERE hdrID IN ", ""},
};

} // namespace

int DeleteHeaderRows(CDBConnection* connection, const char* headerCondition, std::span<const DBValue> values)
{
    std::string headers = std::string("(SELECT ID FROM EMailHeader WHERE ") + headerCondition + ")";
    for (const Dependent& dependent : kDependents) {
        std::string sql = dependent.head + headers + dependent.tail;
        if (!connection->DBExecute(sql.c_str(), values))
            return 0;
    }
    std::string sql = std::string("DELETE FROM EMailHeader WHERE ") + headerCondition;
    return connection->DBExecute(sql.c_str(), values);
}

} // namespace qv::db
