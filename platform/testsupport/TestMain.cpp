#include "platform/testsupport/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

int main(int argc, char** argv)
{
    const std::string& dir = qv::test::TestDir();
    setenv("QUORVEX_REGISTRY", (dir + "/registry.reg").c_str(), 1);
    setenv("QUORVEX_RUNTIME_DIR", (dir + "/run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    // Qt wants a private runtime folder (and complains on stderr without one).
    const std::string runtime = dir + "/xdg-runtime";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    testing::InitGoogleMock(&argc, argv);
    int rc = RUN_ALL_TESTS();
    if (!std::getenv("QV_KEEP_TEST_DIR")) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    return rc;
}
