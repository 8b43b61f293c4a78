#include "printing/htmlprinter/tests/HtmlPrinterRun.h"

#include "platform/testsupport/TestSupport.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qv::test::htmlprinter {

std::pair<unsigned, unsigned> EnsurePrintAccount()
{
    if (geteuid() != 0)
        return {0, 0};
    // Tests of other programs may make it at the same time: one of them wins.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (const passwd* account = getpwnam("quorvex-print"))
            return {account->pw_uid, account->pw_gid};
        (void)RunProgram({"sh", SourceDir() + "/scripts/install.d/printaccount.sh"});
        std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
    }
    return {0, 0};
}

RunResult RunHtmlPrinter(const std::vector<std::string>& arguments, const std::vector<std::string>& env)
{
    (void)EnsurePrintAccount();
    std::vector<std::string> argv{BinDir() + "/HtmlPrinter"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    RunResult result;
    result.status = RunProgram(argv, env, &result.output);
    return result;
}

StartedHtmlPrinter::StartedHtmlPrinter(const std::vector<std::string>& arguments, const std::vector<std::string>& env)
    : output_(MakeTempDir("htmlprinter") + "/output")
{
    (void)EnsurePrintAccount();
    std::vector<std::string> args{BinDir() + "/HtmlPrinter"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

StartedHtmlPrinter::~StartedHtmlPrinter()
{
    if (pid_ > 0)
        (void)Wait(std::chrono::seconds(0));
}

RunResult StartedHtmlPrinter::Wait(std::chrono::seconds limit)
{
    RunResult result;
    if (pid_ <= 0)
        return result;
    int status = 0;
    for (const auto end = std::chrono::steady_clock::now() + limit;;) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    result.output = ReadFile(output_);
    return result;
}

LocalHttpServer::LocalHttpServer(const std::string& folder) : log_(MakeTempDir("http") + "/server.log")
{
    const std::vector<std::string> args{"python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                                        "--directory", folder};
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw std::runtime_error("cannot start python3 -m http.server");
    static const std::regex serving(R"(Serving HTTP on \S+ port (\d+))");
    for (int i = 0; i < 100 && port_ == 0; ++i) {
        std::smatch m;
        const std::string text = ReadFile(log_);
        if (std::regex_search(text, m, serving))
            port_ = std::stoi(m[1].str());
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (port_ == 0)
        throw std::runtime_error("python3 -m http.server did not start: " + ReadFile(log_));
}

LocalHttpServer::~LocalHttpServer()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status;
        waitpid(pid_, &status, 0);
    }
}

std::string LocalHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LocalHttpServer::Requests() const
{
    static const std::regex request("\"([A-Z]+ [^\"]*)\"");
    std::vector<std::string> lines;
    std::istringstream log(ReadFile(log_));
    std::string line;
    while (std::getline(log, line)) {
        std::smatch m;
        if (std::regex_search(line, m, request))
            lines.push_back(m[1].str());
    }
    return lines;
}

void WritePng(const std::string& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    if (!image.save(QString::fromStdString(path), "PNG"))
        throw std::runtime_error("cannot write " + path);
}

std::vector<std::pair<int, int>> PdfImageSizes(const std::string& path)
{
    std::string out;
    std::vector<std::pair<int, int>> sizes;
    if (RunProgram({"pdfimages", "-list", path}, {}, &out) != 0)
        return sizes;
    // page num type width height ...: only the pictures themselves, not their masks.
    static const std::regex row(R"(^\s*\d+\s+\d+\s+image\s+(\d+)\s+(\d+))");
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, row))
            sizes.emplace_back(std::stoi(m[1].str()), std::stoi(m[2].str()));
    }
    return sizes;
}

} // namespace qv::test::htmlprinter
