#include "RelayInstall.h"

#include "interfaces/Guids.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>

namespace mainroad {

using namespace std::chrono_literals;

bool RelayInstall::Install(std::string* why)
{
    if (m_folder.empty())
        m_folder = qv::test::MakeTempDir("quorvex");
    std::string output;
    const int rc = qv::test::RunProgram(
        {"sh", qv::test::SourceDir() + "/scripts/install-quorvex.sh", qv::test::BinDir(), m_folder}, {}, &output);
    if (rc != 0)
        *why = "the install step failed (" + std::to_string(rc) + "): " + output;
    return rc == 0;
}

bool RelayInstall::Import(const std::string& regText, std::string* why) const
{
    std::string output;
    const int rc = RunWithInput({Path("qvregedit"), "import", "-"}, regText, &output);
    if (rc != 0)
        *why = "qvregedit import failed: " + output;
    return rc == 0;
}

bool RelayInstall::AddAccount(const std::string& server, const std::string& user, const std::string& password,
                              std::string* why) const
{
    std::string reg;
    const int rc = RunWithInput({"sh", qv::test::SourceDir() + "/scripts/pop3-account.sh", server, user},
                                password + "\n", &reg);
    if (rc != 0) {
        *why = "pop3-account.sh failed: " + reg;
        return false;
    }
    if (reg.find(password) != std::string::npos) {
        *why = "pop3-account.sh printed the password as text";
        return false;
    }
    return Import(reg, why);
}

std::string RelayInstall::ConsoleLibrary() const
{
    const std::string keyName = "CLSID\\" + qv::com::ToString(CLSID_SetupConsole) + "\\InprocServer32";
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, keyName.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return "";
    char path[4096] = {};
    DWORD size = sizeof path - 1;
    DWORD type = 0;
    const LONG rc = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) ? std::string(path) : "";
}

std::vector<std::string> RelayInstall::StartCommand() const
{
    std::string line = ReadmeStartLine();
    if (line.empty())
        return {};
    const std::string readmeFolder = "/opt/quorvex";
    for (std::size_t at = line.find(readmeFolder); at != std::string::npos; at = line.find(readmeFolder, at + 1))
        line.replace(at, readmeFolder.size(), "'" + m_folder + "'");
    return {"sh", "-c", "exec " + line};
}

int RelayInstall::Qvctl(const std::string& command) const
{
    return qv::test::RunProgram({Path("qvctl"), command});
}

bool RelayInstall::WaitRunning(std::chrono::seconds timeout) const
{
    for (auto end = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < end;) {
        if (Qvctl("running") == 0)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

std::string RelayInstall::LogText() const
{
    return qv::test::ReadFile(Path("Quorvex log.txt"));
}

std::vector<std::string> RelayInstall::LogLinesWith(const std::string& text) const
{
    std::vector<std::string> lines;
    std::istringstream in(LogText());
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos)
            lines.push_back(line);
    return lines;
}

bool RelayInstall::WaitForLog(const std::string& text, std::size_t count, std::chrono::seconds timeout) const
{
    for (auto end = std::chrono::steady_clock::now() + timeout;;) {
        if (LogLinesWith(text).size() >= count)
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(100ms);
    }
}

std::vector<std::string> ReadmeBlocks()
{
    std::vector<std::string> blocks(1);
    std::istringstream readme(qv::test::ReadFile(qv::test::SourceDir() + "/README.md"));
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("    ", 0) == 0)
            blocks.back() += line.substr(4) + "\n";
        else if (!line.empty() && !blocks.back().empty())
            blocks.emplace_back();
        else if (!blocks.back().empty())
            blocks.back() += "\n";
    }
    if (blocks.back().empty())
        blocks.pop_back();
    return blocks;
}

std::string ReadmeStartLine()
{
    for (std::string block : ReadmeBlocks()) {
        block.erase(block.find_last_not_of('\n') + 1);
        const bool oneLine = block.find('\n') == std::string::npos;
        if (oneLine && (block == "/opt/quorvex/Quorvex" || block.rfind("/opt/quorvex/Quorvex ", 0) == 0))
            return block;
    }
    return "";
}

std::string ReadmeSettings()
{
    // A settings block begins "REGEDIT4".
    for (const std::string& block : ReadmeBlocks())
        if (block.rfind("REGEDIT4\n", 0) == 0 && block.find("\\RuleEngine]") != std::string::npos)
            return block;
    return "";
}

namespace {

// The odbc.ini text split at its section lines; each piece begins with its "[...]" line (the
// first may be what comes before any section).
std::vector<std::string> IniPieces(const std::string& text)
{
    std::vector<std::string> pieces(1);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("[", 0) == 0)
            pieces.emplace_back();
        pieces.back() += line + "\n";
    }
    return pieces;
}

bool IsSection(const std::string& piece, const std::string& name)
{
    return strncasecmp(piece.c_str(), ("[" + name + "]").c_str(), name.size() + 2) == 0;
}

} // namespace

std::string DataSourceSection(const std::string& odbcIni, const std::string& name)
{
    for (const std::string& piece : IniPieces(qv::test::ReadFile(odbcIni)))
        if (IsSection(piece, name))
            return piece;
    return "";
}

bool UseDataSource(const std::string& odbcIni, const std::string& name, const std::string& section)
{
    std::string text;
    for (const std::string& piece : IniPieces(qv::test::ReadFile(odbcIni)))
        if (!IsSection(piece, name))
            text += piece;
    if (!text.empty() && !text.ends_with("\n\n"))
        text += "\n";
    qv::test::WriteFile(odbcIni, text + section);
    return qv::test::ReadFile(odbcIni) == text + section;
}

int RunWithInput(const std::vector<std::string>& argv, const std::string& input, std::string* output)
{
    static std::atomic<int> counter{0};
    const std::string file = qv::test::TestDir() + "/input-" + std::to_string(++counter);
    qv::test::WriteFile(file, "");
    chmod(file.c_str(), 0600);
    qv::test::WriteFile(file, input);
    std::vector<std::string> command = {"sh", "-c", "exec \"$0\" \"$@\" <\"$QV_INPUT_FILE\""};
    command.insert(command.end(), argv.begin(), argv.end());
    const int rc = qv::test::RunProgram(command, {"QV_INPUT_FILE=" + file}, output);
    std::filesystem::remove(file);
    return rc;
}

unsigned FreeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    unsigned port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

} // namespace mainroad
