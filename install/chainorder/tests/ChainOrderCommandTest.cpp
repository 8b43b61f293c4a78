// ChainOrder's command line.
#include "install/chainorder/ChainOrderCommand.h"

#include <gtest/gtest.h>

using qv::chainorder::Action;
using qv::chainorder::ParseCommandLine;

TEST(ChainOrderCommand, SwitchesAndWhatTheyAskFor)
{
    const struct {
        const char* line;
        Action action;
    } cases[] = {
        {"-I", Action::InstallOrPutFirst},
        {"  /i", Action::InstallOrPutFirst},
        {"\t-i", Action::InstallOrPutFirst},
        {"/U", Action::Uninstall},
        {"-u", Action::Uninstall},
        {"-D", Action::ApplyDeferred},
        {"/d", Action::ApplyDeferred},
        {"-Install", Action::InstallOrPutFirst}, // only the letter after the sign counts
        {"-U -I", Action::Uninstall},            // only the first switch counts
        {"-X", Action::None},
        {"", Action::None},
        {"   ", Action::None},
        {"-", Action::None},
        {"/", Action::None},
        {"I", Action::None},
        {"x -I", Action::None}, // what comes first is no switch
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCommandLine(c.line), c.action) << '"' << c.line << '"';
}

TEST(ChainOrderCommand, ArgumentsAreJoinedWithBlanks)
{
    const char* argv[] = {"ChainOrder", "  /i", "-u"};
    EXPECT_EQ(qv::chainorder::JoinArguments(3, argv), "  /i -u");
    EXPECT_EQ(qv::chainorder::JoinArguments(1, argv), "");
}
