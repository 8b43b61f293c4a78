#include "platform/testsupport/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

namespace {

std::string g_caseDir;

// Points the settings of the program's own environment at new places: the registry store, the
// runtime folder (the relay's single-instance socket) and the configuration folder.
void UseFreshSettings(const std::string& dir)
{
    mkdir(dir.c_str(), 0700);
    g_caseDir = dir;
    setenv("QUORVEX_REGISTRY", (dir + "/registry.reg").c_str(), 1);
    setenv("QUORVEX_RUNTIME_DIR", (dir + "/run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
}

// Every test starts with settings of its own, so that a test program passes whichever of its
// tests run, in whatever order, in one process (run directly) or one each (under ctest).
class FreshSettingsPerTest : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        UseFreshSettings(qv::test::TestDir() + "/test-" + std::to_string(++m_tests));
    }

private:
    int m_tests = 0;
};

} // namespace

const std::string& qv::test::CaseDir()
{
    return g_caseDir;
}

int main(int argc, char** argv)
{
    const std::string& dir = qv::test::TestDir();
    UseFreshSettings(dir + "/program");
    // Qt wants a private runtime folder (and complains on stderr without one).
    const std::string runtime = dir + "/xdg-runtime";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // No test reaches the data sources of the user who runs it (~/.odbc.ini, which the relay's
    // install step writes): a test that needs one makes its own (TestDatabase).
    setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshSettingsPerTest);
    int rc = RUN_ALL_TESTS();
    if (!std::getenv("QV_KEEP_TEST_DIR")) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    return rc;
}
