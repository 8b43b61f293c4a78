// Win32 error numbers to the status a fetch plug-in reports.

#include "interfaces/IPullEngine.h"

#include <gtest/gtest.h>

namespace {

struct StatusCase {
    DWORD error;
    int status;
};

TEST(ServerStatusFromWin32, MapsEachGroupAndItsEdges)
{
    const StatusCase cases[] = {
        {0, 0},     {1223, 1},  {12017, 1}, {11001, 2}, {12005, 2}, {12007, 2}, {12006, 5}, {86, 3},
        {1317, 3},  {12013, 3}, {12014, 3}, {12015, 3}, {12012, 5}, {12016, 5}, {10004, 4}, {10009, 4},
        {10013, 4}, {10014, 4}, {10015, 5}, {10022, 4}, {10024, 4}, {10034, 5}, {10035, 4}, {10061, 4},
        {10071, 4}, {10072, 5}, {10090, 5}, {10091, 4}, {10093, 4}, {10094, 5}, {10101, 4}, {11002, 4},
        {11004, 4}, {11005, 5}, {12029, 5}, {112, 5},   {2, 5},     {0x80070056u, 5},
    };
    for (const StatusCase& c : cases)
        EXPECT_EQ(ServerStatusFromWin32(c.error), c.status) << "error " << c.error;
}

} // namespace
