// The installation folder: from "Install Directory", else the running program's folder, of any
// length; the message folders inside it.

#include "mailstore/CMessageFolders.h"
#include "mailstore/ProductRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

void SetInstallValue(DWORD type, const std::string& bytes)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, qv::kProductKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Install Directory", 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// The folder this test program runs from.
std::string TestProgramFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// A folder of about length bytes below the test folder, made of 100-byte names.
std::string DeepFolder(std::size_t length)
{
    std::string folder = qv::test::MakeTempDir("deep");
    while (folder.size() < length)
        folder += "/" + std::string(99, 'd');
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

TEST(InstallFolder, RegistryValueGivesTheFolderAndItsMessageFolders)
{
    SetInstallValue(REG_SZ, std::string("/opt/quorvex/\0", 14));
    CMessageFolders folders;
    EXPECT_EQ(folders.GetInstallFolder(), "/opt/quorvex");
    EXPECT_EQ(folders.GetMessagesFolder(), "/opt/quorvex/Messages");
    EXPECT_EQ(folders.GetIncomingFolder(), "/opt/quorvex/Messages/Incoming");
    EXPECT_EQ(folders.GetBodyFolder(), "/opt/quorvex/Messages/Body");
}

TEST(InstallFolder, ValueWithoutTerminatorIsReadWhole)
{
    SetInstallValue(REG_SZ, "/srv/qv");
    CInstallFolder folder;
    EXPECT_EQ(folder.GetInstallFolder(), "/srv/qv");
}

TEST(InstallFolder, ThousandBytePathFromTheRegistry)
{
    std::string path = "/" + std::string(999, 'x');
    SetInstallValue(REG_SZ, path + '\0');
    CMessageFolders folders;
    EXPECT_EQ(folders.GetInstallFolder(), path);
    EXPECT_EQ(folders.GetBodyFolder(), path + "/Messages/Body");
}

TEST(InstallFolder, ProgramFolderWhenTheValueIsMissingEmptyOrNotAString)
{
    const std::string programFolder = TestProgramFolder();
    {
        CInstallFolder missing;
        EXPECT_EQ(missing.GetInstallFolder(), programFolder);
    }
    SetInstallValue(REG_SZ, std::string(1, '\0'));
    {
        CInstallFolder empty;
        EXPECT_EQ(empty.GetInstallFolder(), programFolder);
    }
    SetInstallValue(REG_DWORD, std::string(4, '\1'));
    {
        CMessageFolders wrongType;
        EXPECT_EQ(wrongType.GetInstallFolder(), programFolder);
        EXPECT_EQ(wrongType.GetIncomingFolder(), programFolder + "/Messages/Incoming");
    }
}

TEST(InstallFolder, TheValueIsReadOnceForTheObjectsLife)
{
    SetInstallValue(REG_SZ, std::string("/first\0", 7));
    CInstallFolder folder;
    EXPECT_EQ(folder.GetInstallFolder(), "/first");
    SetInstallValue(REG_SZ, std::string("/second\0", 8));
    EXPECT_EQ(folder.GetInstallFolder(), "/first");
    EXPECT_EQ(CInstallFolder().GetInstallFolder(), "/second");
}

TEST(InstallFolder, ProgramInAThousandByteFolder)
{
    const std::string folder = DeepFolder(1000);
    ASSERT_GE(folder.size(), 1000u);
    const std::string program = folder + "/probe";
    std::filesystem::copy_file(QV_PROBE, program);
    std::string output;
    ASSERT_EQ(qv::test::RunProgram({program}, {}, &output), 0) << output;
    EXPECT_EQ(output, folder + "\n" + folder + "/Messages\n" + folder + "/Messages/Incoming\n" + folder +
                          "/Messages/Body\n");
}

TEST(InstallFolder, JoinPathAddsOneSlash)
{
    EXPECT_EQ(CInstallFolder::JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(CInstallFolder::JoinPath("/", "Messages"), "/Messages");
    EXPECT_EQ(CInstallFolder::JoinPath("", "Messages"), "Messages");
}
