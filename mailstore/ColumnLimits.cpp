#include "mailstore/ColumnLimits_private.h"

#include "mailstore/DBLog_private.h"

#include <strings.h>

#include <string>

namespace qv::db {

namespace {

struct Limit {
    const char* table;
    const char* column;
    std::size_t bytes;
};

constexpr Limit kLimits[] = {
    {"Message", "data", kPathColumnBytes},
    {"EMailHeader", "partialfilename", kPathColumnBytes},
    {"EMailHeader", "subtype", kTokenColumnBytes},
    {"EMailContent", "data", kPathColumnBytes},
    {"EMailContent", "parentHTMLfile", kPathColumnBytes},
    {"EMailContent", "type", kTokenColumnBytes},
    {"EMailContent", "subtype", kTokenColumnBytes},
    {"EMailContent", "encoding", kTokenColumnBytes},
    {"EMailContent", "digest", kTokenColumnBytes},
};

} // namespace

std::size_t ColumnLimit(const char* table, const char* column)
{
    if (!table || !column)
        return 0;
    for (const Limit& limit : kLimits)
        if (strcasecmp(limit.table, table) == 0 && strcasecmp(limit.column, column) == 0)
            return limit.bytes;
    return 0;
}

bool FitsColumn(const char* table, const char* column, std::size_t bytes)
{
    std::size_t limit = ColumnLimit(table, column);
    if (limit == 0 || bytes <= limit)
        return true;
    LogError(std::string("Not stored: a value of ") + std::to_string(bytes) + " bytes is longer than " + table + "." +
             column + " holds (" + std::to_string(limit) + " bytes)");
    return false;
}

} // namespace qv::db
