#include "diallink/ras/NmProfiles.h"

#include "diallink/ras/NmcliOutput.h"
#include "diallink/ras/NmcliProcess.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::ras {
namespace {

// NetworkManager's secret flags: the password belongs to a user agent, or is never kept.
constexpr unsigned long kAgentOwned = 0x1;
constexpr unsigned long kNotSaved = 0x2;
constexpr unsigned long kNotRequired = 0x4;

std::vector<NmProfile> ReadProfiles(const std::vector<std::string>& args, int* status)
{
    std::string output;
    *status = RunNmcli(args, &output);
    std::vector<NmProfile> profiles;
    if (*status != 0)
        return profiles;
    for (std::string_view line : OutputLines(output)) {
        std::vector<std::string> fields = SplitTerseLine(line);
        fields.resize(3);
        if (fields[0].empty() || fields[1] == "loopback")
            continue;
        profiles.push_back({fields[0], fields[1], fields[2]});
    }
    return profiles;
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string PrivateFolder()
{
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return "/tmp";
}

} // namespace

std::vector<NmProfile> ListProfiles(int* status)
{
    return ReadProfiles({"-t", "-f", "NAME,TYPE", "connection", "show"}, status);
}

std::vector<NmProfile> ListActive(int* status)
{
    std::vector<NmProfile> active =
        ReadProfiles({"-t", "-f", "NAME,TYPE,DEVICE", "connection", "show", "--active"}, status);
    return active;
}

std::string PasswordSetting(const std::string& type)
{
    for (const char* setting : {"gsm", "cdma", "pppoe"}) {
        if (type == setting)
            return setting;
    }
    return {};
}

int ReadLogon(const std::string& name, NmLogon* logon)
{
    std::string output;
    int status = RunNmcli({"-t", "-g", "connection.type", "connection", "show", "id", name}, &output);
    if (status != 0)
        return status;
    std::vector<std::string_view> lines = OutputLines(output);
    logon->type = lines.empty() ? std::string() : SplitTerseLine(lines[0])[0];
    std::string setting = PasswordSetting(logon->type);
    if (setting.empty())
        return 0;
    // Only the user name and the password's flags are asked for, never the password itself.
    status = RunNmcli({"-t", "-g", setting + ".username," + setting + ".password-flags", "connection", "show",
                       "id", name},
                      &output);
    if (status != 0)
        return status;
    // Each value on a line of its own; an empty user name gives an empty line.
    std::vector<std::string> values;
    std::string_view rest = output;
    while (!rest.empty() && values.size() < 2) {
        std::size_t end = rest.find('\n');
        values.push_back(SplitTerseLine(rest.substr(0, end))[0]);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    values.resize(2);
    logon->userName = values[0];
    unsigned long flags = LeadingNumber(values[1], 0);
    logon->passwordKept = (flags & kNotRequired) != 0 || (flags & (kAgentOwned | kNotSaved)) == 0;
    return 0;
}

PasswordFile::~PasswordFile()
{
    if (!m_path.empty())
        unlink(m_path.c_str());
}

bool PasswordFile::Create(const std::string& setting, const std::string& password)
{
    if (password.find_first_of("\r\n") != std::string::npos)
        return false;
    std::string path = PrivateFolder() + "/quorvex-dial.XXXXXX";
    int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    m_path = path;
    fchmod(fd, S_IRUSR | S_IWUSR);
    bool written = WriteAll(fd, setting + ".password:" + password + "\n");
    return close(fd) == 0 && written;
}

} // namespace qv::ras
