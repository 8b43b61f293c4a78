#pragma once
// An installation of Quorvex made the way a user makes one, for the tests that run the whole
// relay: scripts/install-quorvex.sh into a new folder of the test, with the test's own registry
// store (QUORVEX_REGISTRY) and data-source file (ODBCINI, which the caller points at a file of
// the test first); settings imported as .reg text with the installed qvregedit; the installed
// Quorvex started by the caller (ChildProcess) and driven with the installed qvctl.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace mainroad {

class RelayInstall {
public:
    // Runs the install step: into a new folder of the test the first time, into the same folder
    // again afterwards (as scripts/run-relay.sh does at every start). False with *why set when
    // it fails.
    bool Install(std::string* why);

    const std::string& Folder() const { return m_folder; }
    // A program or file of the installation folder.
    std::string Path(const std::string& name) const { return m_folder + "/" + name; }

    // "qvregedit import -" of .reg text.
    bool Import(const std::string& regText, std::string* why) const;
    // A POP3 account, made as the README shows: scripts/pop3-account.sh with the password on its
    // input (the script reads it from the terminal when there is one), imported.
    bool AddAccount(const std::string& server, const std::string& user, const std::string& password,
                    std::string* why) const;
    // The library registered for the configuration console's class (the InprocServer32 of
    // CLSID_SetupConsole); empty when none is.
    std::string ConsoleLibrary() const;

    // The README's command that starts the installed relay without installing again (written
    // for /opt/quorvex), for this installation's folder: the arguments of sh that run it in
    // the relay's place (its process is the relay). Empty when the README shows no such command.
    std::vector<std::string> StartCommand() const;

    // qvctl of the installation; its exit status.
    int Qvctl(const std::string& command) const;
    // Waits until "qvctl running" answers that the relay runs.
    bool WaitRunning(std::chrono::seconds timeout) const;

    // The shared log, "Quorvex log.txt" of the installation folder.
    std::string LogText() const;
    std::vector<std::string> LogLinesWith(const std::string& text) const;
    // Waits until at least count log lines contain text.
    bool WaitForLog(const std::string& text, std::size_t count, std::chrono::seconds timeout) const;

private:
    std::string m_folder;
};

// The README's indented blocks (commands, files to write, .reg text), each without its indent, in
// the order they stand.
std::vector<std::string> ReadmeBlocks();

// The README's command that starts the installed relay as it is: the indented line that runs
// /opt/quorvex/Quorvex; empty when the README holds none.
std::string ReadmeStartLine();

// The .reg text of the README's example (the indented block that begins with "REGEDIT4" and sets
// the printing instruction); empty when the README holds none.
std::string ReadmeSettings();

// Replaces the section of the ODBC data source name in the odbc.ini file with section (a "[name]"
// line and its settings), keeping the other sections. False when the file cannot be written.
bool UseDataSource(const std::string& odbcIni, const std::string& name, const std::string& section);
// The section of the data source name in the odbc.ini file; empty when there is none.
std::string DataSourceSection(const std::string& odbcIni, const std::string& name);

// Runs a program (no shell) with input as its standard input; its exit status, with standard
// output and error in *output.
int RunWithInput(const std::vector<std::string>& argv, const std::string& input, std::string* output);

// A TCP port of 127.0.0.1 that nothing listens on now.
unsigned FreeLoopbackPort();

} // namespace mainroad
