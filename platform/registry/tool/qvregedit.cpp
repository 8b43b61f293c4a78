// qvregedit: imports .reg files into the registry store and exports keys from it, like the
// command line of the Windows registry editor.
//
//   qvregedit import FILE.reg            (or: qvregedit /s FILE.reg)
//   qvregedit export FILE.reg [KEY]      (or: qvregedit /e FILE.reg [KEY])
//
// "-" as FILE is standard input or output. An import says which store file it wrote. Exit status
// 0 on success, 1 on failure, 2 for a wrong command line, 3 when an import is refused because
// Quorvex runs with this store: the relay writes its schedules back when it closes, over what the
// import would have changed, so nothing is imported and the user is told to stop it first.

#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "platform/registry/StoreHold.h"
#include "platform/resources/Resources.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr int kRelayRuns = 3;

int Usage()
{
    std::fputs("usage: qvregedit import FILE.reg        (also: qvregedit /s FILE.reg)\n"
               "       qvregedit export FILE.reg [KEY]  (also: qvregedit /e FILE.reg [KEY])\n"
               "FILE \"-\" is standard input or output; KEY is a full path such as\n"
               "HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex (all keys when left out).\n",
               stderr);
    return kUsage;
}

int Fail(const std::string& message)
{
    qv::resources::WriteErrorLine("qvregedit: " + message);
    return kFailed;
}

std::string SystemText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

// What a registry result means to the person at the command line.
std::string ResultText(LONG rc)
{
    const std::string store = qv::registry::StoreError();
    if (!store.empty())
        return store;
    switch (rc) {
    case ERROR_BADDB:
        return "the registry store " + qv::registry::StorePath() + " is malformed";
    case ERROR_CANTREAD:
        return "cannot read the registry store " + qv::registry::StorePath();
    case ERROR_CANTWRITE:
        return "cannot write the registry store " + qv::registry::StorePath();
    default:
        return "registry error " + std::to_string(rc);
    }
}

// The command that stops the relay: qvctl beside this program, where the install step puts both.
std::string StopCommand()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "qvctl close";
    std::string folder(self, static_cast<std::size_t>(n));
    folder.erase(folder.rfind('/') + 1);
    const std::string qvctl = folder + "qvctl";
    return access(qvctl.c_str(), X_OK) == 0 ? qvctl + " close" : "qvctl close";
}

int RefuseWhileRelayRuns()
{
    qv::resources::WriteErrorLine("qvregedit: Quorvex is running with the registry store " + qv::registry::StorePath() +
                                  ": nothing was imported.");
    qv::resources::WriteErrorLine("qvregedit: it writes its schedules back when it closes, which would undo the "
                                  "import. Stop it first with \"" + StopCommand() + "\", import again, then start it.");
    return kRelayRuns;
}

int Import(const std::string& file)
{
    std::string text;
    const bool stdIn = file == "-";
    const int fd = stdIn ? STDIN_FILENO : open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Fail("cannot read " + file + ": " + SystemText(errno));
    const bool read = qv::registry::ReadAll(fd, &text);
    const int error = errno;
    if (!stdIn)
        close(fd);
    if (!read)
        return Fail("cannot read " + file + ": " + SystemText(error));
    // Held for the import: a relay that starts meanwhile waits for it and reads what it wrote.
    std::unique_ptr<qv::registry::StoreHold> hold;
    std::string problem;
    const auto held = qv::registry::StoreHold::ForImport(&hold, &problem);
    if (held == qv::registry::StoreHold::ImportResult::HeldByProgram)
        return RefuseWhileRelayRuns();
    if (held == qv::registry::StoreHold::ImportResult::Busy)
        return Fail("another import into the registry store " + qv::registry::StorePath() +
                    " did not end in time: nothing was imported");
    if (!problem.empty())
        qv::resources::WriteErrorLine("qvregedit: warning: " + problem +
                                      ": whether Quorvex runs with this store cannot be told");
    problem.clear();
    const std::string name = stdIn ? std::string("standard input") : file;
    const LONG rc = qv::registry::ImportText(text, &problem);
    if (rc == ERROR_INVALID_PARAMETER)
        return Fail(name + ": " + problem + " (nothing was imported)");
    if (rc != ERROR_SUCCESS)
        return Fail("cannot import " + file + ": " + ResultText(rc));
    std::printf("qvregedit: imported %s into the registry store %s\n", name.c_str(),
                qv::registry::StorePath().c_str());
    return 0;
}

int Export(const std::string& file, const std::string& key)
{
    std::string text;
    const LONG rc = qv::registry::ExportText(key, &text);
    if (rc == ERROR_INVALID_PARAMETER)
        return Fail("not a key path: \"" + key +
                    "\" (it starts with HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT or HKEY_USERS)");
    if (rc == ERROR_FILE_NOT_FOUND)
        return Fail("no such key: " + key);
    if (rc != ERROR_SUCCESS)
        return Fail("cannot export: " + ResultText(rc));
    const bool stdOut = file == "-";
    // An export holds what the store holds, passwords too: readable by its owner only.
    const int fd = stdOut ? STDOUT_FILENO : open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return Fail("cannot write " + file + ": " + SystemText(errno));
    bool written = qv::registry::WriteAll(fd, text);
    int error = errno;
    if (!stdOut && close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written)
        return Fail("cannot write " + file + ": " + SystemText(error));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage();
    const std::string& command = args[0];
    if ((command == "import" || command == "/s" || command == "-s") && args.size() == 2)
        return Import(args[1]);
    if ((command == "export" || command == "/e" || command == "-e") && (args.size() == 2 || args.size() == 3))
        return Export(args[1], args.size() == 3 ? args[2] : std::string());
    return Usage();
}
