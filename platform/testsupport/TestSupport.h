#pragma once
// Shared helpers for the tests. Every test program runs in an environment of its own: before
// any test starts, main() makes a fresh temporary folder and points XDG_RUNTIME_DIR into it; and
// before each test it points QUORVEX_REGISTRY, QUORVEX_RUNTIME_DIR and XDG_CONFIG_HOME at a new
// folder of its own in it, so no test sees another's settings, whichever tests run in one process
// and in whatever order. The folder is removed when the program ends (kept when QV_KEEP_TEST_DIR
// is set).

#include <string>
#include <vector>

namespace qv::test {

// The program's private temporary folder (no trailing "/").
const std::string& TestDir();
// A new empty folder inside TestDir().
std::string MakeTempDir(const std::string& prefix = "dir");
// The running test's own folder inside TestDir(), made before the test starts (its registry store
// lies in it): files a test and what it runs write to, that no other test of the program reads.
// Outside any test, the program's own.
const std::string& CaseDir();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

// The folder of the built programs and libraries, and of the source tree.
std::string BinDir();
std::string SourceDir();

// Runs a program (no shell) with extra environment entries ("NAME=value"); returns its exit
// status (-1 when it could not run, 128 + signal when killed). Output goes to *output when given.
int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
               std::string* output = nullptr);

// Makes unixODBC's installer library forget what it read of odbc.ini and odbcinst.ini (it keeps
// that for a while by the names "ODBC.INI" and "ODBCINST.INI", whatever files ODBCINI and
// ODBCSYSINI name by then): call it after pointing ODBCINI at another file, or after writing
// another driver list. Two things it cannot undo: the library takes the folder ODBCSYSINI names
// once in a process (write later driver lists into that same folder), and the driver manager
// keeps what it found of a data-source name, or that it found none, for the life of the process
// (a data source that stands for another store, or for none, needs a name of its own).
void ForgetOdbcSettings();

} // namespace qv::test
