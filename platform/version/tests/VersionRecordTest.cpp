// Version records: written into every module by the build, read back from the file without
// loading it, and files that have none or a damaged one.

#include "platform/testsupport/TestSupport.h"
#include "platform/version/VersionInfo.h"
#include "platform/version/VersionRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using qv::version::ReadVersionRecord;
using qv::version::VersionRecord;

namespace {

std::string CopyOf(const std::string& path, const std::string& name)
{
    std::string copy = qv::test::TestDir() + "/" + name;
    qv::test::WriteFile(copy, qv::test::ReadFile(path));
    return copy;
}

// The offset of the version note's header in a module file.
std::size_t NoteHeaderOffset(const std::string& bytes)
{
    std::size_t owner = bytes.find(std::string("Quorvex\0FileVersion", 19));
    EXPECT_NE(owner, std::string::npos);
    return owner - 12;
}

std::vector<BYTE> Block(const std::string& file)
{
    DWORD handle = 1;
    DWORD size = GetFileVersionInfoSizeA(file.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    std::vector<BYTE> block(size);
    EXPECT_TRUE(size > 0 && GetFileVersionInfoA(file.c_str(), 0, size, block.data()));
    return block;
}

std::string Text(const std::vector<BYTE>& block, const char* subBlock)
{
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), subBlock, &value, &length))
        return "<none>";
    EXPECT_EQ(length, std::strlen(static_cast<char*>(value)) + 1);
    return static_cast<char*>(value);
}

} // namespace

TEST(VersionRecord, ModuleCarriesTheValuesItsBuildGave)
{
    VersionRecord record;
    ASSERT_EQ(ReadVersionRecord(QV_VERSION_TEST_MODULE, &record), static_cast<DWORD>(ERROR_SUCCESS));
    const std::vector<std::pair<std::string, std::string>> expected{
        {"FileVersion", "2.5.65535.7"},
        {"ProductVersion", "2.5.1"},
        {"ProductName", "Quorvex"},
        {"CompanyName", "Zantor"},
        {"LegalCopyright", "Copyright (C) Zantor. All rights reserved."},
        {"FileDescription", "Version record test module"},
        {"OriginalFilename", "libQvVersionTestModule.so"},
    };
    EXPECT_EQ(record.entries, expected);
}

TEST(VersionRecord, EveryProgramAndLibraryOfTheBuildHasOne)
{
    for (const std::string name : {"libQuorvexPlatform.so", "libCharString.so", "regsvr", "qvregedit"}) {
        VersionRecord record;
        ASSERT_EQ(ReadVersionRecord(qv::test::BinDir() + "/" + name, &record), static_cast<DWORD>(ERROR_SUCCESS))
            << name;
        ASSERT_NE(record.Find("OriginalFilename"), nullptr);
        EXPECT_EQ(*record.Find("OriginalFilename"), name);
        DWORD high = 0, low = 0;
        EXPECT_TRUE(qv::version::ParseVersion(*record.Find("FileVersion"), &high, &low)) << name;
    }
}

TEST(VersionRecord, SurvivesStripping)
{
    std::string copy = CopyOf(QV_VERSION_TEST_MODULE, "stripped.so");
    ASSERT_EQ(qv::test::RunProgram({"strip", "--strip-all", copy}), 0);
    VersionRecord record;
    ASSERT_EQ(ReadVersionRecord(copy, &record), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(*record.Find("FileVersion"), "2.5.65535.7");
}

TEST(VersionRecord, FilesWithoutARecord)
{
    std::string text = qv::test::TestDir() + "/notes.txt";
    qv::test::WriteFile(text, "not a program\n");
    std::string truncated = qv::test::TestDir() + "/truncated.so";
    qv::test::WriteFile(truncated, qv::test::ReadFile(QV_VERSION_TEST_MODULE).substr(0, 80));
    struct Case {
        std::string path;
        DWORD expected;
    };
    const Case cases[] = {
        {qv::test::TestDir() + "/missing.so", ERROR_FILE_NOT_FOUND},
        {text, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {truncated, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"/bin/sh", ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        VersionRecord record;
        EXPECT_EQ(ReadVersionRecord(c.path, &record), c.expected) << c.path;
        EXPECT_TRUE(record.entries.empty());
        SetLastError(0);
        EXPECT_EQ(GetFileVersionInfoSizeA(c.path.c_str(), nullptr), 0u);
        EXPECT_EQ(GetLastError(), c.expected) << c.path;
    }
}

TEST(VersionRecord, DamagedNotesAreRefusedWithoutReadingPastThem)
{
    const std::string original = qv::test::ReadFile(QV_VERSION_TEST_MODULE);
    const std::size_t header = NoteHeaderOffset(original);
    DWORD descSize = 0;
    std::memcpy(&descSize, original.data() + header + 4, 4);

    // A descriptor size far beyond the note area: not taken as a record.
    std::string huge = original;
    const DWORD big = 0xFFFFFFF0u;
    std::memcpy(huge.data() + header + 4, &big, 4);
    std::string hugePath = qv::test::TestDir() + "/huge.so";
    qv::test::WriteFile(hugePath, huge);
    VersionRecord record;
    EXPECT_EQ(ReadVersionRecord(hugePath, &record), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));

    // The list's closing empty name overwritten: the pairs never end.
    std::string open = original;
    open[header + 12 + 8 + descSize - 1] = 'x';
    std::string openPath = qv::test::TestDir() + "/open.so";
    qv::test::WriteFile(openPath, open);
    EXPECT_EQ(ReadVersionRecord(openPath, &record), static_cast<DWORD>(ERROR_INVALID_DATA));
}

TEST(VersionRecord, ParseVersion)
{
    struct Case {
        const char* text;
        bool ok;
        DWORD high, low;
    };
    const Case cases[] = {
        {"1.2.3.4", true, 0x00010002, 0x00030004},
        {"65535.0.65535.0", true, 0xFFFF0000, 0xFFFF0000},
        {"1.0.0.2 (beta)", true, 0x00010000, 0x00000002},
        {"1.2.3.4.5", true, 0x00010002, 0x00030004},
        {"1.2.3", false, 0, 0},
        {"1.2..4", false, 0, 0},
        {"1.2.3.65536", false, 0, 0},
        {" 1.2.3.4", false, 0, 0},
        {"1.2.3.", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        DWORD high = 7, low = 7;
        EXPECT_EQ(qv::version::ParseVersion(c.text, &high, &low), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(high, c.high) << c.text;
            EXPECT_EQ(low, c.low) << c.text;
        }
    }
}

TEST(VersionInfo, QueriesAsTheSystemCodeMakesThem)
{
    std::vector<BYTE> block = Block(QV_VERSION_TEST_MODULE);
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
    EXPECT_EQ(fixed.dwSignature, VS_FFI_SIGNATURE);
    EXPECT_EQ(fixed.dwFileVersionMS, 0x00020005u);
    EXPECT_EQ(fixed.dwFileVersionLS, 0xFFFF0007u);
    EXPECT_EQ(fixed.dwProductVersionMS, 0x00020005u);
    EXPECT_EQ(fixed.dwProductVersionLS, 0x00010000u);
    EXPECT_EQ(fixed.dwFileType, VFT_DLL);

    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    WORD translation[2];
    std::memcpy(translation, value, 4);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);

    EXPECT_EQ(Text(block, "\\StringFileInfo\\040904B0\\CompanyName"), "Zantor");
    EXPECT_EQ(Text(block, "\\StringFileInfo\\040904E4\\productversion"), "2.5.1");
    EXPECT_EQ(Text(block, "\\StringFileInfo\\040904B0\\OriginalFilename"), "libQvVersionTestModule.so");
    EXPECT_EQ(Text(block, "\\StringFileInfo\\040904B0\\Comments"), "<none>");
    EXPECT_EQ(Text(block, "\\StringFileInfo\\CompanyName"), "<none>");

    std::vector<BYTE> program = Block(QV_REGSVR_PROGRAM);
    ASSERT_TRUE(VerQueryValueA(program.data(), "\\", &value, &length));
    std::memcpy(&fixed, value, sizeof fixed);
    EXPECT_EQ(fixed.dwFileType, VFT_APP);
}

TEST(VersionInfo, SmallBufferIsRefused)
{
    DWORD size = GetFileVersionInfoSizeA(QV_VERSION_TEST_MODULE, nullptr);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size - 1);
    EXPECT_FALSE(GetFileVersionInfoA(QV_VERSION_TEST_MODULE, 0, size - 1, block.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}
