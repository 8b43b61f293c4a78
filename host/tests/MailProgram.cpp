#include "MailProgram.h"

#include "platform/testsupport/TestSupport.h"

#include <chrono>
#include <sstream>
#include <thread>

namespace mainroad {

namespace {

// pop3_clients.py session: its transcript, or "" when it could not run to its end.
std::string Session(const LocalAccount& account, const std::vector<std::string>& commands)
{
    std::vector<std::string> argv = {"python3", qv::test::SourceDir() + "/localpop/tests/pop3_clients.py", "session",
                                     std::to_string(account.port), account.user, account.password};
    argv.insert(argv.end(), commands.begin(), commands.end());
    std::string transcript;
    return qv::test::RunProgram(argv, {}, &transcript) == 0 ? transcript : "";
}

// The answer lines of each command of a transcript ("> command" starts one), in order.
std::vector<std::vector<std::string>> Answers(const std::string& transcript)
{
    std::vector<std::vector<std::string>> answers;
    std::istringstream in(transcript);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("> ", 0) == 0)
            answers.emplace_back();
        else if (!answers.empty())
            answers.back().push_back(line);
    }
    return answers;
}

std::string Curl(const LocalAccount& account, const std::string& path, int* status)
{
    std::string output;
    *status = qv::test::RunProgram({"curl", "-s", "-S", "--max-time", "20", "-u", account.user + ":" + account.password,
                                    "pop3://127.0.0.1:" + std::to_string(account.port) + "/" + path},
                                   {}, &output);
    return output;
}

} // namespace

int PoplibCount(const LocalAccount& account)
{
    const auto answers = Answers(Session(account, {"stat"}));
    if (answers.size() != 1 || answers[0].size() != 1)
        return -1;
    return std::atoi(answers[0][0].c_str());
}

bool PoplibDelete(const LocalAccount& account, const std::vector<int>& numbers)
{
    std::vector<std::string> commands;
    for (int n : numbers)
        commands.push_back("dele:" + std::to_string(n));
    commands.push_back("quit");
    return Answers(Session(account, commands)).size() == commands.size();
}

bool WaitForCount(const LocalAccount& account, int count, int timeoutSeconds)
{
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(500)))
        if (PoplibCount(account) == count)
            return true;
    return false;
}

std::vector<std::string> PoplibRetrieveAll(const LocalAccount& account, bool deleteAll, std::string* why)
{
    const int count = PoplibCount(account);
    std::vector<std::string> commands = {"uidl"};
    for (int n = 1; n <= count; ++n)
        commands.push_back("retr:" + std::to_string(n));
    for (int n = 1; deleteAll && n <= count; ++n)
        commands.push_back("dele:" + std::to_string(n));
    commands.push_back("quit");
    const std::string transcript = Session(account, commands);
    const auto answers = Answers(transcript);
    if (count < 0 || answers.size() != commands.size()) {
        *why = "the poplib session failed: " + transcript;
        return {};
    }
    std::vector<std::string> messages;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (answers[i].empty() || answers[i][0].rfind("+OK", 0) != 0) {
            *why = commands[i] + " was refused: " + transcript;
            return {};
        }
        if (commands[i].rfind("retr:", 0) != 0)
            continue;
        std::string text;
        for (std::size_t line = 1; line < answers[i].size(); ++line)
            text += answers[i][line].substr(1) + "\n"; // without the "|" in front
        messages.push_back(text);
    }
    return messages;
}

std::vector<std::string> CurlRetrieveAll(const LocalAccount& account, std::string* why)
{
    int status = 0;
    const std::string listing = Curl(account, "", &status);
    if (status != 0) {
        *why = "curl could not list the messages (" + std::to_string(status) + "): " + listing;
        return {};
    }
    std::vector<std::string> messages;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        const std::string number = line.substr(0, line.find(' '));
        const std::string text = Curl(account, number, &status);
        if (status != 0) {
            *why = "curl could not retrieve message " + number + " (" + std::to_string(status) + "): " + text;
            return {};
        }
        messages.push_back(text);
    }
    return messages;
}

int CurlListStatus(const LocalAccount& account)
{
    int status = 0;
    Curl(account, "", &status);
    return status;
}

} // namespace mainroad
