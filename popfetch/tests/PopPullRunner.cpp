// pop_pull_runner PORT USER PASSWORD USER_ID [PID_FILE]
//
// What the relay does for one POP3 account once it has started: the start-up sweep of "Incoming"
// and of the journal of unique IDs, then one pull from the mail server on 127.0.0.1:PORT, into
// the installation and the store that the environment names (QUORVEX_REGISTRY, ODBCINI). Its own
// process ID goes to PID_FILE first, so that whoever wants to end it abruptly (a test server's
// "killon" mode, a test) knows whom to kill. Exit status 0 when the pull succeeded, 1 when it
// failed, 2 for wrong arguments or no store; it prints the pull's result.

#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEnvironment.h"
#include "mailstore/CMessageFolders.h"
#include "popfetch/CPollPopDepot.h"
#include "popfetch/IncomingSweep.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: pop_pull_runner PORT USER PASSWORD USER_ID [PID_FILE]\n");
        return 2;
    }
    if (argc == 6) {
        std::ofstream pidFile(argv[5], std::ios::trunc);
        pidFile << getpid() << "\n";
    }
    // The SQLite driver loads and unloads the ODBC installer library for every connection; held
    // here, what the library leaves allocated stays attributable (as the tests' own processes do,
    // TestDatabase.h), and the driver list the tests hand down keeps the drivers loaded.
    static void* const installer = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_GLOBAL);
    (void)installer;
    if (!CDBEnvironment::DBStartupFromSettings()) {
        std::fprintf(stderr, "pop_pull_runner: no database environment\n");
        return 2;
    }
    {
        CDBConnection connection;
        CMessageFolders folders;
        (void)qv::pop::SweepIncoming(connection, folders.GetIncomingFolder(), folders.GetMessagesFolder());
    }
    PopSessionOptions options;
    options.port = static_cast<WORD>(std::atoi(argv[1]));
    options.timeoutMs = 10000;
    auto* depot = new CPollPopDepot(options);
    int newMail = 0;
    const HRESULT hr = depot->GetMessages("127.0.0.1", argv[2], argv[3], &newMail, std::atol(argv[4]));
    depot->Release();
    CDBEnvironment::DBShutdown();
    std::printf("result 0x%08lx\n", static_cast<unsigned long>(hr));
    return FAILED(hr) ? 1 : 0;
}
