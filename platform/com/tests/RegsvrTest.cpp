// The regsvr tool's failures and the quiet skip of --optional.

#include "platform/com/tests/TestComponentIds.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

int Regsvr(const std::vector<std::string>& args, std::string* output)
{
    std::vector<std::string> argv{qv::test::BinDir() + "/regsvr"};
    argv.insert(argv.end(), args.begin(), args.end());
    return qv::test::RunProgram(argv, {}, output);
}

TEST(Regsvr, ReportsEachFailureWithNonZeroStatus)
{
    std::string notALibrary = qv::test::TestDir() + "/text.so";
    qv::test::WriteFile(notALibrary, "not a library\n");
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string message;
    } rows[] = {
        {{qv::test::TestDir() + "/missing.so"}, 1, "missing.so: No such file or directory"},
        {{notALibrary}, 1, "regsvr: cannot load"},
        {{QV_PLATFORM_LIBRARY}, 1, "does not export DllRegisterServer"},
        {{"-u", QV_PLATFORM_LIBRARY}, 1, "does not export DllUnregisterServer"},
        {{"--optional", notALibrary}, 1, "regsvr: cannot load"},
        {{}, 2, "usage: regsvr"},
        {{"--bogus", QV_TEST_COMPONENT}, 2, "unknown option --bogus"},
    };
    for (const auto& row : rows) {
        std::string output;
        EXPECT_EQ(Regsvr(row.args, &output), row.status) << output;
        EXPECT_NE(output.find(row.message), std::string::npos) << output;
    }
}

TEST(Regsvr, OptionalSkipsALibraryWithoutTheExportQuietly)
{
    std::string output;
    EXPECT_EQ(Regsvr({"--optional", QV_PLATFORM_LIBRARY}, &output), 0);
    EXPECT_EQ(output, "");
    EXPECT_EQ(Regsvr({"--optional", "-q", QV_PLATFORM_LIBRARY, QV_TEST_COMPONENT}, &output), 0) << output;
    EXPECT_EQ(output, "");
}

TEST(Regsvr, NamesTheHresultOfAFailedRegistration)
{
    // The store file is a folder: the component's registry writes fail.
    std::string store = qv::test::MakeTempDir("store");
    std::string output;
    int status = qv::test::RunProgram({qv::test::BinDir() + "/regsvr", QV_TEST_COMPONENT},
                                      {"QUORVEX_REGISTRY=" + store}, &output);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("DllRegisterServer in "), std::string::npos) << output;
    EXPECT_NE(output.find("failed: HRESULT 0x8007"), std::string::npos) << output;
}

} // namespace
