#pragma once
// CDBEnvironment: the process-wide ODBC environment and the data source, user name and password
// that every CDBConnection of the process logs on with.
//
// DBStartup and DBShutdown count: the environment lives from the first successful DBStartup to
// the DBShutdown that matches the last one. Only a start that has an environment counts, so a
// failed start needs no DBShutdown, the count never goes below zero, and DBStartup never reports
// success without an environment. The count is kept under a lock, so plug-ins on threads of
// their own may start and shut down while the host runs.

#include "charstring/CharString.h"

class CDBEnvironment {
public:
    // Allocates the environment when none exists and keeps copies of the three strings (null
    // counts as ""); later starts only count. 1, or 0 (logged) when no environment can be had.
    static int DBStartup(const char* dataSource, const char* user, const char* password);
    // The same with the settings of qv::db::ReadDatabaseSettings (DatabaseSettings.h).
    static int DBStartupFromSettings();
    // Lowers the count. The shutdown that brings it to 0 forgets the strings and frees the
    // environment: 0 when that fails (the environment is then kept for the next start). A
    // shutdown without a start changes nothing and returns 0.
    static int DBShutdown();

    // The environment handle (null when not started) and the kept strings.
    static void* GetEnv();
    static const CharString* GetDatasourceName();
    static const CharString* GetUsername();
    static const CharString* GetPassword();
    // How many starts are not yet matched by a shutdown.
    static int GetRefCount();
};
