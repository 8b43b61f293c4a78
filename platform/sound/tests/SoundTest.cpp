// PlaySoundA: what is recognised as a wave sound, and that nothing plays (and nothing blocks)
// where no audio output exists or the caller is not the UI thread.

#include "platform/sound/Sound.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

void Put32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

void Put16(std::string& out, std::uint16_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

// A PCM WAVE file of frames silent 16-bit mono frames; an optional chunk before "fmt ".
std::string Wave(std::uint32_t frames, bool withData = true, const std::string& extraChunk = {})
{
    std::string body = "WAVE" + extraChunk + "fmt ";
    Put32(body, 16);
    Put16(body, 1);      // PCM
    Put16(body, 1);      // mono
    Put32(body, 8000);   // samples per second
    Put32(body, 16000);  // bytes per second
    Put16(body, 2);      // block align
    Put16(body, 16);     // bits per sample
    if (withData) {
        body += "data";
        Put32(body, frames * 2);
        body.append(frames * 2, '\0');
    }
    std::string file = "RIFF";
    Put32(file, std::uint32_t(body.size()));
    return file + body;
}

std::string WriteSound(const std::string& name, const std::string& bytes)
{
    const std::string path = qv::test::TestDir() + "/" + name;
    qv::test::WriteFile(path, bytes);
    return path;
}

std::vector<std::string> g_qtMessages;

void KeepQtMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_qtMessages.push_back(text.toStdString());
}

class SoundTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "sound_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QApplication(argc, argv);
    }
};

TEST_F(SoundTest, RecognisesWaveFilesOnly)
{
    std::string oddChunk = "LIST";
    Put32(oddChunk, 3);
    oddChunk += "abc";
    oddChunk.push_back('\0'); // pad byte of the odd-sized chunk
    struct Case {
        const char* label;
        std::string bytes;
        bool wave;
    } cases[] = {
        {"plain PCM", Wave(100), true},
        {"empty data", Wave(0), true},
        {"odd chunk before fmt", Wave(10, true, oddChunk), true},
        {"no data chunk", Wave(0, false), false},
        {"not RIFF", "RIFX" + Wave(10).substr(4), false},
        {"not WAVE", Wave(10).replace(8, 4, "AVI "), false},
        {"cut short", Wave(10).substr(0, 10), false},
        {"text", "hello", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::sound::IsWaveFile(WriteSound("case.wav", c.bytes)), c.wave) << c.label;
    EXPECT_FALSE(qv::sound::IsWaveFile(qv::test::TestDir() + "/missing.wav"));
}

TEST_F(SoundTest, MissingOrBrokenSoundsDoNotPlay)
{
    EXPECT_FALSE(PlaySoundA((qv::test::TestDir() + "/missing.wav").c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    EXPECT_FALSE(PlaySoundA(WriteSound("text.wav", "hello").c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    EXPECT_FALSE(PlaySoundA("NoSuchResource", nullptr, SND_RESOURCE | SND_ASYNC));
    EXPECT_FALSE(qv::sound::IsPlaying());
}

TEST_F(SoundTest, StoppingAlwaysSucceeds)
{
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, 0));
}

TEST_F(SoundTest, NoAudioOutputMeansSilenceNotFailure)
{
    if (qv::sound::HasAudioOutput())
        GTEST_SKIP() << "this machine has an audio output";
    const std::string path = WriteSound("quiet.wav", Wave(800));
    EXPECT_FALSE(PlaySoundA(path.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT));
    // Without SND_ASYNC the call must not wait for a sound that never starts.
    EXPECT_FALSE(PlaySoundA(path.c_str(), nullptr, SND_FILENAME));
    auto module = reinterpret_cast<HMODULE>(0x1234);
    qv::sound::RegisterWaveResource(module, "BlankSound", path);
    EXPECT_FALSE(PlaySoundA("blanksound", module, SND_RESOURCE | SND_ASYNC | SND_NOWAIT));
    EXPECT_FALSE(qv::sound::IsPlaying());
}

// A relay on a machine without sound (a server, a container): new mail finds no output, and Qt
// Multimedia is not made to look for a sound server and complain on standard error.
TEST_F(SoundTest, WithoutASoundCardOrServerNothingIsAskedAndNothingSaid)
{
    bool card = false;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ignored))
        card = card || entry.path().filename().string().starts_with("pcmC");
    if (card || std::filesystem::exists("/run/pulse/native") || std::filesystem::exists("/var/run/pulse/native"))
        GTEST_SKIP() << "this machine has a sound card or a system sound server";
    unsetenv("PULSE_SERVER");
    unsetenv("PULSE_RUNTIME_PATH");
    const std::string runtime = qv::test::MakeTempDir("runtime");
    const std::string ownRuntime = std::getenv("XDG_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    g_qtMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&KeepQtMessage);
    const bool output = qv::sound::HasAudioOutput();
    const BOOL played = PlaySoundA(WriteSound("new-mail.wav", Wave(800)).c_str(), nullptr, SND_FILENAME | SND_ASYNC);
    qInstallMessageHandler(previous);
    setenv("XDG_RUNTIME_DIR", ownRuntime.c_str(), 1);
    EXPECT_FALSE(output);
    EXPECT_FALSE(played);
    EXPECT_TRUE(g_qtMessages.empty()) << g_qtMessages.front();
}

TEST_F(SoundTest, OtherThreadsPlayNothing)
{
    const std::string path = WriteSound("quiet.wav", Wave(800));
    BOOL played = TRUE;
    std::thread([&] { played = PlaySoundA(path.c_str(), nullptr, SND_FILENAME | SND_ASYNC); }).join();
    EXPECT_FALSE(played);
}

} // namespace
