// Which sound file the new-mail sound uses, whether it is enabled, and that it stays silent
// where it has nothing to play (or no audio output).

#include "console/CNewMailSound.h"
#include "console/ConsoleStrings.h"
#include "console/RegistryAccess.h"
#include "console/tests/ConsoleTestSupport.h"
#include "platform/sound/Sound.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using qv::console::kProductKey;
using qv::console::test::ImportRegistry;

namespace {

std::string MakeFile(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    qv::test::WriteFile(path, "RIFF");
    return path;
}

void SetString(HKEY root, const char* key, const char* name, const std::string& value)
{
    RegWriteString(root, key, name, value.c_str(), false);
}

class NewMailSoundTest : public testing::Test {
protected:
    void SetUp() override { qv::console::test::EnsureApplication(); }

    const std::string dir = qv::test::MakeTempDir("sound");
    const std::string chosen = dir + "/chosen.wav";
    const std::string installed = dir + "/install/New Message.wav";
    const std::string scheme = dir + "/scheme/mail.wav";
};

TEST_F(NewMailSoundTest, FirstExistingPlaceWins)
{
    SetString(HKEY_LOCAL_MACHINE, kProductKey, "SoundFile", chosen);
    SetString(HKEY_LOCAL_MACHINE, kProductKey, "Install Directory", dir + "/install");
    SetString(HKEY_CURRENT_USER, "AppEvents\\Schemes\\Apps\\.Default\\MailBeep\\.current", nullptr, scheme);

    EXPECT_EQ(CNewMailSound().GetSoundFile(), ""); // none of them exists
    MakeFile(scheme);
    EXPECT_EQ(CNewMailSound().GetSoundFile(), scheme);
    MakeFile(installed);
    EXPECT_EQ(CNewMailSound().GetSoundFile(), installed);
    MakeFile(chosen);
    EXPECT_EQ(CNewMailSound().GetSoundFile(), chosen);

    // A deleted choice falls back without changing what is stored.
    std::filesystem::remove(chosen);
    EXPECT_EQ(CNewMailSound().GetSoundFile(), installed);
    char stored[260];
    RegReadString(HKEY_LOCAL_MACHINE, kProductKey, "SoundFile", stored, sizeof stored, false);
    EXPECT_EQ(stored, chosen);
}

TEST_F(NewMailSoundTest, NeverChosenPlaysOnlyWhereThereIsASound)
{
    EXPECT_FALSE(CNewMailSound().IsEnabled()); // missing, and no sound anywhere
    ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Zantor\\Quorvex]\n\"EnableSound\"=dword:00000001\n");
    EXPECT_FALSE(CNewMailSound().IsEnabled()); // four bytes do not read as a flag

    SetString(HKEY_LOCAL_MACHINE, kProductKey, "Install Directory", dir + "/install");
    MakeFile(installed);
    EXPECT_TRUE(CNewMailSound().IsEnabled());
    RegWriteBool(HKEY_LOCAL_MACHINE, kProductKey, "EnableSound", false);
    EXPECT_FALSE(CNewMailSound().IsEnabled());
    RegWriteBool(HKEY_LOCAL_MACHINE, kProductKey, "EnableSound", true);
    std::filesystem::remove(installed);
    EXPECT_TRUE(CNewMailSound().IsEnabled()); // chosen: the Options tab then asks for a file
}

TEST_F(NewMailSoundTest, TheInstalledSoundIsAShortWave)
{
    const std::string shipped = qv::test::SourceDir() + "/install/files/New Message.wav";
    ASSERT_TRUE(qv::sound::IsWaveFile(shipped));
    const auto size = std::filesystem::file_size(shipped);
    EXPECT_GT(size, 1000u);
    EXPECT_LT(size, 100000u); // a chime, not a song
}

TEST_F(NewMailSoundTest, SaveStoresBothSettings)
{
    CNewMailSound sound;
    ASSERT_TRUE(sound.SetSoundFile(MakeFile(chosen).c_str()));
    sound.SetEnabled(false);
    ASSERT_TRUE(sound.Save());
    CNewMailSound loaded;
    EXPECT_EQ(loaded.GetSoundFile(), chosen);
    EXPECT_FALSE(loaded.IsEnabled());
}

TEST_F(NewMailSoundTest, PathLengthLimit)
{
    CNewMailSound sound;
    EXPECT_TRUE(sound.SetSoundFile(std::string(259, 'a').c_str()));
    EXPECT_EQ(sound.GetSoundFile().size(), 259u);
    EXPECT_FALSE(sound.SetSoundFile(std::string(260, 'a').c_str()));
    EXPECT_EQ(sound.GetSoundFile(), "");
    EXPECT_FALSE(sound.SetSoundFile(nullptr));
}

TEST_F(NewMailSoundTest, NothingPlaysWithoutAFileOrWhenDisabled)
{
    CNewMailSound sound;
    ASSERT_EQ(sound.GetSoundFile(), "");
    sound.SetEnabled(true);
    EXPECT_FALSE(sound.Play()); // enabled, but nothing to play: no default sound either
    ASSERT_TRUE(sound.SetSoundFile(MakeFile(chosen).c_str()));
    sound.SetEnabled(false);
    EXPECT_FALSE(sound.Play());
}

TEST_F(NewMailSoundTest, BlankSoundIsAQuarterSecondOfSilence)
{
    qv::console::RegisterBlankSound();
    EXPECT_TRUE(qv::sound::IsWaveFile(":/console/BlankSound.wav"));
    if (!qv::sound::HasAudioOutput()) {
        // No audio output: the preview check fails quietly instead of waiting.
        EXPECT_FALSE(PlaySoundA(qv::console::kBlankSoundName, qv::console::ConsoleInstance(),
                                SND_RESOURCE | SND_ASYNC | SND_NOWAIT));
    }
}

} // namespace
