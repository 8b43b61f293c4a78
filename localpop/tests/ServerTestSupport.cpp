#include "localpop/tests/ServerTestSupport.h"

#include "localpop/tests/LocalPopTestSupport.h"
#include "mailstore/CMsg.h"
#include "platform/sync/Sync.h"
#include "platform/testsupport/TestSupport.h"
#include "popfetch/MessageCodec.h"

namespace qv::test {

void ServerTest::SetUp()
{
    QV_START_TEST_DATABASE(db);
    AddAccount("POP3", "mail.example.com", kUser, kPassword);
    port = UseFreePop3Port();
}

void ServerTest::TearDown()
{
    if (server) {
        EXPECT_TRUE(server->Stop());
    }
    server.reset();
}

long ServerTest::StoreMessage(const std::string& text)
{
    long id = StoreFile(qv::msg::StuffMessage(text));
    texts.push_back(text);
    return id;
}

long ServerTest::StoreFile(const std::string& bytes)
{
    std::string path = WriteMessageFile("stored-" + std::to_string(files.size() + 1), bytes);
    CMsg row;
    EXPECT_EQ(row.DBCreate(1, eTypeFetched, path.c_str(), 0, eStateProcessed, nullptr), 1);
    files.push_back(path);
    host.CountUnread();
    return row.GetID();
}

void ServerTest::StartServer(const qv::popdepot::ServerLimits& limits)
{
    server = std::make_unique<qv::popdepot::PopServer>(&host, limits);
    ASSERT_TRUE(server->Start());
    for (int i = 0; i < 200 && server->ListeningPort() == 0 && !server->Ended(); ++i)
        Sleep(50);
    ASSERT_EQ(server->ListeningPort(), port);
}

long ServerTest::StateOf(long id)
{
    CMsg row(id);
    return row.DBGetState(nullptr);
}

int ServerTest::Run(const std::vector<std::string>& argv, std::string* output)
{
    return RunProgram(argv, {}, output);
}

std::string ServerTest::Poplib(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"python3", SourceDir() + "/localpop/tests/pop3_clients.py"};
    argv.insert(argv.end(), args.begin(), args.begin() + 1);
    argv.insert(argv.end(), {std::to_string(port), kUser, kPassword});
    argv.insert(argv.end(), args.begin() + 1, args.end());
    std::string output;
    EXPECT_EQ(Run(argv, &output), 0) << output;
    return output;
}

} // namespace qv::test
