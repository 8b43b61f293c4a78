#include "UpgradeTestSupport.h"

#include "HostTestSupport.h"
#include "mailstore/ProductRegistry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace qv::test {

TestSigner::TestSigner()
{
    std::string folder = MakeTempDir("keys");
    m_private = folder + "/upgrade-key.pem";
    m_public = folder + "/upgrade-key.pub.pem";
    EXPECT_EQ(RunProgram({"openssl", "genpkey", "-algorithm", "ed25519", "-out", m_private}), 0);
    EXPECT_EQ(RunProgram({"openssl", "pkey", "-in", m_private, "-pubout", "-out", m_public}), 0);
}

void TestSigner::Sign(const std::string& file, std::string signature) const
{
    if (signature.empty())
        signature = file + ".sig";
    std::vector<std::string> command{"openssl", "pkeyutl", "-sign", "-rawin", "-inkey", m_private};
    command.insert(command.end(), {"-in", file, "-out", signature});
    EXPECT_EQ(RunProgram(command), 0);
}

std::vector<std::string> UpgradeLog(const std::string& installFolder)
{
    std::istringstream text(ReadFile(installFolder + "/Quorvex log.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // "MM/DD/YY HH:MM:SS <level, 10 wide> <source>\t<text>"
        std::size_t tab = line.find('\t');
        if (tab == std::string::npos || line.find("Web Upgrade\t") == std::string::npos)
            continue;
        std::string level = line.substr(18, 10);
        level.erase(level.find_last_not_of(' ') + 1);
        lines.push_back(level + " " + line.substr(tab + 1));
    }
    return lines;
}

bool UpgradeLogged(const std::string& installFolder, const std::string& text)
{
    for (const std::string& line : UpgradeLog(installFolder)) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

void EnableVerboseLog()
{
    SetMachineBinary(qv::kProductKeyPath, "VerboseLog", std::string(1, '\1'));
}

} // namespace qv::test
