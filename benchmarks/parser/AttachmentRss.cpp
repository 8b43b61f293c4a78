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
//   parser_attachment_rss write-text FILE MB
//                                         writes a stored message whose one text/plain part
//                                         holds MB MiB of words and, at its end, "remittance"
//   parser_attachment_rss rules DIR LIBRARY
//                                         after "run" of such a message in DIR: the Rule Engine
//                                         of the PrintPlanner library LIBRARY (loaded by path, so
//                                         that one build's driver measures another's library),
//                                         print by instructions, one instruction with the body
//                                         keyword "remittance" (logic 3): its body test reads the
//                                         whole text part and the match puts "PRN: " before the
//                                         subject. Prints "peak_rss_mb=R"

#include "interfaces/Guids.h"
#include "interfaces/IComponent.h"
#include "interfaces/tests/NullUtility.h"
#include "mailstore/ProductRegistry.h"
#include "mailstore/CDBConnection.h"
#include "mailstore/CDBEnvironment.h"
#include "mailstore/CDBStatement.h"
#include "mailstore/CMsg.h"
#include "parser/ParseLoop.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <dlfcn.h>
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

int WriteText(const std::string& path, long megabytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "From: Sender <sender@example.org>\r\nTo: Alice <alice@example.com>\r\n"
           "Subject: A long text\r\nMIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=us-ascii\r\n\r\n";
    const std::string line = "the quarterly report and the meeting schedule are in the office printer tray\r\n";
    const std::uint64_t lines = (static_cast<std::uint64_t>(megabytes) << 20) / line.size();
    for (std::uint64_t n = 0; n < lines; ++n)
        out << line;
    out << "Please send the remittance.\r\n.\r\n";
    return out ? 0 : 1;
}

bool SetValue(HKEY key, const char* name, DWORD type, const void* data, DWORD size)
{
    return RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

// Print by instructions, with one instruction: any sender, body keyword "remittance" (logic 3).
bool SetInstruction()
{
    const std::string engine = std::string(qv::kProductKeyPath) + "\\RuleEngine";
    HKEY key = nullptr;
    HKEY rule = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, engine.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const BYTE printFlag = 2, list = 0, active = 1;
    const DWORD count = 1, type = 1, always = 1, noCase = 3;
    bool ok = SetValue(key, "PrintFlag", REG_BINARY, &printFlag, 1) && SetValue(key, "RuleCount", REG_DWORD, &count, 4) &&
              SetValue(key, "RuleList", REG_BINARY, &list, 1) &&
              RegCreateKeyExA(key, "Rule0000", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &rule,
                              nullptr) == ERROR_SUCCESS;
    if (ok)
        ok = SetValue(rule, "type", REG_DWORD, &type, 4) && SetValue(rule, "active", REG_BINARY, &active, 1) &&
             SetValue(rule, "sender", REG_SZ, "", 1) && SetValue(rule, "subject_keyword", REG_SZ, "", 1) &&
             SetValue(rule, "subject_logic", REG_DWORD, &always, 4) &&
             SetValue(rule, "body_keyword", REG_SZ, "remittance", 11) &&
             SetValue(rule, "body_logic", REG_DWORD, &noCase, 4);
    if (rule)
        RegCloseKey(rule);
    RegCloseKey(key);
    return ok;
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

int Rules(const std::string& folder, const std::string& library)
{
    if (!SetInstallFolder(folder) || !SetInstruction() || !CDBEnvironment::DBStartupFromSettings()) {
        std::fprintf(stderr, "cannot start the mail store\n");
        return 1;
    }
    void* module = dlopen(library.c_str(), RTLD_NOW);
    auto getClassObject =
        module ? reinterpret_cast<PFN_DllGetClassObject>(dlsym(module, "DllGetClassObject")) : nullptr;
    IClassFactory* factory = nullptr;
    IRuleEngine* engine = nullptr;
    if (!getClassObject ||
        getClassObject(CLSID_RuleEngine, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK ||
        factory->CreateInstance(nullptr, IID_IRuleEngine, reinterpret_cast<void**>(&engine)) != S_OK) {
        std::fprintf(stderr, "cannot load the Rule Engine of %s\n", library.c_str());
        return 1;
    }
    factory->Release();
    qv::test::NullUtility host;
    engine->Startup(&host);
    const HRESULT hr = engine->Run();
    engine->Shutdown();
    engine->Release();
    CDBEnvironment::DBShutdown();
    std::printf("peak_rss_mb=%.1f\n", static_cast<double>(PeakRssKb()) / 1024.0);
    return hr == S_OK ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "write" && argc == 4)
        return Write(argv[2], std::atol(argv[3]));
    if (mode == "run" && argc == 4)
        return Run(argv[2], argv[3]);
    if (mode == "write-text" && argc == 4)
        return WriteText(argv[2], std::atol(argv[3]));
    if (mode == "rules" && argc == 4)
        return Rules(argv[2], argv[3]);
    std::fprintf(stderr, "usage: parser_attachment_rss write FILE MB | write-text FILE MB | run FILE DIR | "
                         "rules DIR LIBRARY\n");
    return 2;
}
