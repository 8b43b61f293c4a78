// The memory a message with a large attachment costs the relay: the Message Driver's step (parse,
// decode, body files, rows) over one stored message, and the process's peak resident size.
//
//   parser_attachment_rss write FILE MB   writes a stored message (CR LF lines, end line) with a
//                                         base64 attachment of MB MiB of pseudo-random bytes
//   parser_attachment_rss run FILE DIR    stores FILE as a fetched message and runs the step with
//                                         the installation folder DIR, on the data source
//                                         "Quorvex" (ODBCINI) and the registry of
//                                         QUORVEX_REGISTRY; prints
//                                         "peak_rss_mb=R state=S largest_part=B"

#include "mailstore/ProductRegistry.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEnvironment.h"
#include "mailstore/CDBStatement.h"
#include "mailstore/CMsg.h"
#include "parser/ParseLoop.h"
#include "platform/registry/Registry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>

namespace {

int Write(const std::string& path, long megabytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "From: Sender <sender@example.org>\r\nTo: Alice <alice@example.com>\r\n"
           "Subject: A large attachment\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"big\"\r\n\r\n"
           "--big\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nThe file is attached.\r\n"
           "--big\r\nContent-Type: application/octet-stream; name=\"data.bin\"\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment; filename=\"data.bin\"\r\n\r\n";
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    const std::uint64_t bytes = static_cast<std::uint64_t>(megabytes) << 20;
    const std::uint64_t lines = bytes / 57; // 57 bytes are one line of 76 characters
    std::string line(78, '\0');
    for (std::uint64_t n = 0; n < lines; ++n) {
        for (int i = 0; i < 76; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            line[static_cast<std::size_t>(i)] = kAlphabet[state & 63];
        }
        line[76] = '\r';
        line[77] = '\n';
        out << line;
    }
    out << "--big--\r\n.\r\n";
    return out ? 0 : 1;
}

bool SetInstallFolder(const std::string& folder)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, qv::kProductKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    LONG rc = RegSetValueExA(key, "Install Directory", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                             static_cast<DWORD>(folder.size() + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

long PeakRssKb()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    }
    return -1;
}

int Run(const std::string& path, const std::string& folder)
{
    if (!SetInstallFolder(folder) || !CDBEnvironment::DBStartupFromSettings()) {
        std::fprintf(stderr, "cannot start the mail store\n");
        return 1;
    }
    long state = 0;
    long long largest = 0;
    {
        CDBConnection connection;
        CMsg message;
        if (!message.DBCreate(1, eTypeFetched, path.c_str(), 0, eStateNew, &connection)) {
            std::fprintf(stderr, "cannot store the message row\n");
            return 1;
        }
        qv::mime::RunControl control;
        control.interactive = false;
        control.errorsToStdout = true;
        qv::mime::RunMessageDriver(&connection, control);
        state = message.DBGetState(&connection);
        CDBStatement parts(&connection);
        if (parts.Execute("SELECT data FROM EMailContent")) {
            while (parts.Fetch()) {
                std::string file;
                struct stat info {};
                if (parts.GetText(1, &file) && stat(file.c_str(), &info) == 0 && info.st_size > largest)
                    largest = info.st_size;
            }
        }
    }
    CDBEnvironment::DBShutdown();
    std::printf("peak_rss_mb=%.1f state=%ld largest_part=%lld\n", static_cast<double>(PeakRssKb()) / 1024.0, state,
                largest);
    return state == eStateParsed ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "write" && argc == 4)
        return Write(argv[2], std::atol(argv[3]));
    if (mode == "run" && argc == 4)
        return Run(argv[2], argv[3]);
    std::fprintf(stderr, "usage: parser_attachment_rss write FILE MB | run FILE DIR\n");
    return 2;
}
