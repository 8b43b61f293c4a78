// localpop_server_process: the local POP3 server in a process of its own, for the tests that
// kill it. It serves the installation that its environment names (QUORVEX_REGISTRY, ODBCINI),
// writes "listening PORT" on its standard output once it listens, and stops when its standard
// input ends.

#include "localpop/PopServer.h"
#include "localpop/tests/TestHost.h"
#include "mailstore/CDBEnvironment.h"
#include "platform/sync/Sync.h"

#include <cstdio>

#include <unistd.h>

int main()
{
    if (!CDBEnvironment::DBStartupFromSettings())
        return 2;
    int rc = 0;
    {
        qv::test::TestHost host;
        host.CountUnread();
        qv::popdepot::PopServer server(&host);
        if (!server.Start())
            return 3;
        while (server.ListeningPort() == 0 && !server.Ended())
            Sleep(20);
        if (server.Ended()) {
            rc = 4;
        } else {
            std::printf("listening %u\n", static_cast<unsigned>(server.ListeningPort()));
            std::fflush(stdout);
            char c;
            while (read(STDIN_FILENO, &c, 1) > 0) {
            }
            rc = server.Stop() ? 0 : 5;
        }
    }
    CDBEnvironment::DBShutdown();
    return rc;
}
