#include "platform/testsupport/TestSupport.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qv::test {

const std::string& TestDir()
{
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/qvtest.XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create the test folder");
        return pattern;
    }();
    return dir;
}

std::string MakeTempDir(const std::string& prefix)
{
    std::string pattern = TestDir() + "/" + prefix + ".XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create " + pattern);
    return pattern;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string BinDir()
{
    return QV_BIN_DIR;
}

std::string SourceDir()
{
    return QV_SOURCE_DIR;
}

int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
               std::string* output)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    for (const auto& x : extraEnv) {
        auto eq = x.find('=');
        std::string name = x.substr(0, eq + 1);
        std::erase_if(env, [&](const std::string& s) { return s.compare(0, name.size(), name) == 0; });
        env.push_back(x);
    }
    std::vector<char*> cargv, cenv;
    for (const auto& a : argv)
        cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (const auto& e : env)
        cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);

    int pipefd[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        if (pipe2(pipefd, O_CLOEXEC) != 0)
            return -1;
        posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
    }
    pid_t pid;
    int rc = posix_spawnp(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (output)
        close(pipefd[1]);
    if (rc != 0) {
        if (output)
            close(pipefd[0]);
        return -1;
    }
    if (output) {
        output->clear();
        char buf[4096];
        ssize_t n;
        while ((n = read(pipefd[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                output->append(buf, static_cast<size_t>(n));
        close(pipefd[0]);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// A write of a setting empties the installer library's cache; this one goes to a scratch file of
// the test folder.
void ForgetOdbcSettings()
{
    static void* const installer = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_GLOBAL);
    using WriteProfileString = int (*)(const char*, const char*, const char*, const char*);
    if (auto write = installer ? reinterpret_cast<WriteProfileString>(dlsym(installer, "SQLWritePrivateProfileString"))
                               : nullptr)
        write("Forget", "Cached", "1", (TestDir() + "/forget-odbc.ini").c_str());
}

} // namespace qv::test
