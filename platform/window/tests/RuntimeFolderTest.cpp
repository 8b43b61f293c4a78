// Where the runtime folder is when no variable names it: a place in which no other account can
// make its name first, so that nobody can keep the relay from starting or stand in for it.

#include "platform/window/RuntimeFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kUser = 65534;
constexpr uid_t kOther = 65533;

// A tree of folders standing for /run and the home folders, in a folder under /run that only
// root may write, so that the folders above it are safe as they are on a real system.
class DefaultRuntimeFolder : public testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "the tree belongs to several users";
        std::string pattern = "/run/quorvex-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "/run must exist and be root's";
        m_base = pattern;
        Make("run", 0, 0755);
        Make("run/user", 0, 0755);
        Make("home", 0, 0755);
    }
    void TearDown() override
    {
        if (!m_base.empty())
            fs::remove_all(m_base);
    }

    std::string Make(const std::string& name, uid_t owner, mode_t mode)
    {
        const std::string path = m_base + "/" + name;
        EXPECT_EQ(mkdir(path.c_str(), 0700), 0) << path;
        EXPECT_EQ(chown(path.c_str(), owner, owner), 0);
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
        return path;
    }

    std::string m_base;
};

TEST_F(DefaultRuntimeFolder, IsAPlaceNoOtherAccountCanNameFirst)
{
    const std::string run = m_base + "/run";
    const std::string own = Make("run/user/" + std::to_string(kUser), kUser, 0700);
    const std::string home = Make("home/user", kUser, 0755);
    Make("home/open", kUser, 0777);
    Make("home/others", kOther, 0755);
    Make("home/shared", 0, 01777);
    Make("home/shared/user", kUser, 0755);
    Make("home/real", kUser, 0700);
    fs::create_directory_symlink(m_base + "/home/real", m_base + "/home/link");
    const std::string foreignRun = m_base + "/foreign-run";
    Make("foreign-run", 0, 0755);
    Make("foreign-run/user", 0, 0755);
    Make("foreign-run/user/" + std::to_string(kUser), kOther, 0700);
    const std::string openRun = m_base + "/open-run";
    Make("open-run", 0, 0755);
    Make("open-run/user", 0, 0755);
    Make("open-run/user/" + std::to_string(kUser), kUser, 0777);
    Make("world-run", 0, 0777);
    Make("empty-run", 0, 0755);

    struct Row {
        const char* label;
        uid_t uid;
        std::string run;
        std::string home;
        std::string folder; // "" when there is no safe place
        std::string why;    // the start of why not
    };
    const std::vector<Row> rows = {
        {"root", 0, run, "", run + "/quorvex", ""},
        {"root, /run open to all", 0, m_base + "/world-run", "", "", "other users may write into the folder " + m_base + "/world-run"},
        {"the user's own runtime folder", kUser, run, home, own + "/quorvex", ""},
        {"no runtime folder of the user's", kUser, m_base + "/empty-run", home, home + "/.quorvex-run", ""},
        {"the runtime folder is another user's", kUser, foreignRun, home, home + "/.quorvex-run", ""},
        {"the runtime folder is open to all", kUser, openRun, home, home + "/.quorvex-run", ""},
        {"a home reached through a link", kUser, openRun, m_base + "/home/link", m_base + "/home/real/.quorvex-run", ""},
        {"a home open to all", kUser, openRun, m_base + "/home/open", "",
         "other users may write into the folder " + m_base + "/home/open"},
        {"a home of another user", kUser, openRun, m_base + "/home/others", "",
         "the folder " + m_base + "/home/others above it belongs to user " + std::to_string(kOther)},
        {"a home in a folder open to all", kUser, openRun, m_base + "/home/shared/user", "",
         "other users may write into the folder " + m_base + "/home/shared"},
        {"no home", kUser, openRun, m_base + "/home/none", "", "the folder " + m_base + "/home/none that holds it"},
        {"no home in the account database", kUser, openRun, "", "", "user 65534 has neither"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const qv::window::detail::DefaultPlace place = qv::window::detail::DefaultRuntimeFolder(row.uid, row.run, row.home);
        if (row.folder.empty()) {
            EXPECT_EQ(place.why.rfind(row.why, 0), 0u) << place.why;
        } else {
            EXPECT_EQ(place.folder, row.folder);
            EXPECT_EQ(place.why, "");
        }
    }
}

// Another account can make no name in the place that holds each user's folder: neither a
// folder, nor a file, nor a link in its place.
TEST_F(DefaultRuntimeFolder, AnotherAccountCannotMakeItsName)
{
    const std::string home = Make("home/user", kUser, 0755);
    Make("run/user/" + std::to_string(kUser), kUser, 0700);
    Make("empty-run", 0, 0755);
    const std::vector<std::string> folders = {
        qv::window::detail::DefaultRuntimeFolder(0, "/run", "").folder,
        qv::window::detail::DefaultRuntimeFolder(0, m_base + "/run", "").folder,
        qv::window::detail::DefaultRuntimeFolder(kUser, m_base + "/run", home).folder,
        qv::window::detail::DefaultRuntimeFolder(kUser, m_base + "/empty-run", home).folder,
    };
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        ASSERT_FALSE(folder.empty());
        const std::string probe = folder + "-probe";
        const pid_t pid = fork();
        if (pid == 0) {
            if (setgid(kOther) != 0 || setuid(kOther) != 0)
                _exit(9);
            int made = 0;
            for (const std::string& name : {folder, probe}) {
                made += mkdir(name.c_str(), 0777) == 0;
                made += symlink("/", name.c_str()) == 0;
            }
            _exit(made);
        }
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "names another account made";
        std::error_code error;
        fs::remove(probe, error);
    }
}

} // namespace
