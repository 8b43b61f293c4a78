#include "console/mailclients/tests/MailFixture.h"

#include "console/ConsoleHost.h"
#include "console/RegistryAccess.h"
#include "console/RegistryKey.h"
#include "platform/testsupport/TestSupport.h"

namespace qv::console::test {

MailClientTest::MailClientTest()
{
    SetHost(&utility);
}

MailClientTest::~MailClientTest()
{
    SetHost(nullptr);
}

std::vector<std::string> MailClientTest::Warnings()
{
    std::vector<std::string> warnings;
    for (const std::string& line : utility.Logs())
        if (line.find("Startup") != std::string::npos)
            warnings.push_back(line);
    return warnings;
}

std::string RegQuote(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string MakeFile(const std::string& name, const std::string& content)
{
    const std::string path = qv::test::MakeTempDir("mail") + "/" + name;
    qv::test::WriteFile(path, content);
    return path;
}

std::string ImageString(HKEY root, const std::string& subkey, const char* valueName)
{
    try {
        std::string buffer(1024, '\0');
        RegReadString(root, subkey.c_str(), valueName, buffer.data(), 1024, false);
        return buffer.c_str();
    } catch (const CRegistryException&) {
        return "<missing>";
    }
}

bool ImageKeyExists(const std::string& subkey)
{
    return RegKeyExists(HKEY_LOCAL_MACHINE, subkey.c_str());
}

std::vector<std::string> Users(const CMailClient& client)
{
    std::vector<std::string> lines;
    for (std::size_t index = 0; index < client.GetUserCount(); ++index) {
        const CMailUserRecord& user = *client.GetUser(index);
        lines.push_back(user.ProfileKey() + "|" + user.AccountName() + "|" + user.PopServer() + "|" + user.SenderName());
    }
    return lines;
}

} // namespace qv::console::test
