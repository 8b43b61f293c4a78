// The README's .reg text works as shown: every indented block that names a registry key imports
// with qvregedit into a fresh registry store, as a user copies it into a file.

#include "RelayInstall.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace mainroad {
namespace {

TEST(ReadmeReg, EveryRegBlockImportsAsShown)
{
    int imported = 0;
    for (const std::string& block : ReadmeBlocks()) {
        if (block.find("[HKEY_") == std::string::npos)
            continue;
        ++imported;
        const std::string folder = qv::test::MakeTempDir("readme-reg");
        const std::string file = folder + "/snippet.reg";
        qv::test::WriteFile(file, block);
        std::string output;
        EXPECT_EQ(qv::test::RunProgram({qv::test::BinDir() + "/qvregedit", "import", file},
                                       {"QUORVEX_REGISTRY=" + folder + "/registry.reg"}, &output),
                  0)
            << block << output;
    }
    EXPECT_GT(imported, 0) << "the README's .reg text is found";
}

} // namespace
} // namespace mainroad
