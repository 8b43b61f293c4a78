// PlaySoundA on QSoundEffect: one player for the process, owned by the UI thread.

#include "platform/sound/Sound.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// The wave resources of each module, by name (compared ignoring case, as resource names are).
std::mutex g_resourceLock;
std::map<std::pair<HMODULE, std::string>, std::string>& Resources()
{
    static std::map<std::pair<HMODULE, std::string>, std::string> resources;
    return resources;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool FindResource(HMODULE module, const char* name, std::string* location)
{
    std::lock_guard lock(g_resourceLock);
    auto it = Resources().find({module, Lower(name)});
    if (it == Resources().end())
        return false;
    *location = it->second;
    return true;
}

// The player lives on the UI thread and goes before the application object does: QSoundEffect
// needs the event loop while it is destroyed.
QSoundEffect* g_effect = nullptr;

void DestroyPlayer()
{
    delete g_effect;
    g_effect = nullptr;
}

QSoundEffect* Player()
{
    if (!g_effect) {
        g_effect = new QSoundEffect;
        qAddPostRoutine(DestroyPlayer);
    }
    return g_effect;
}

bool OnUiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QUrl UrlOf(const std::string& location)
{
    if (!location.empty() && location[0] == ':')
        return QUrl(QStringLiteral("qrc") + QString::fromStdString(location));
    return QUrl::fromLocalFile(QString::fromStdString(location));
}

// Waits until the sound has ended or failed (SND_SYNC).
void WaitUntilEnded(QSoundEffect* effect)
{
    QEventLoop loop;
    auto quitWhenDone = [&] {
        if (!effect->isPlaying() && effect->status() != QSoundEffect::Loading)
            loop.quit();
    };
    QObject::connect(effect, &QSoundEffect::playingChanged, &loop, quitWhenDone);
    QObject::connect(effect, &QSoundEffect::statusChanged, &loop, quitWhenDone);
    if (effect->isPlaying() || effect->status() == QSoundEffect::Loading)
        loop.exec();
}

BOOL Play(const std::string& location, DWORD flags)
{
    if (!qv::sound::IsWaveFile(location)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (!qv::sound::HasAudioOutput())
        return FALSE;
    QSoundEffect* effect = Player();
    if ((flags & (SND_NOWAIT | SND_NOSTOP)) && effect->isPlaying())
        return FALSE;
    effect->stop();
    effect->setSource(UrlOf(location));
    effect->play();
    if (!(flags & SND_ASYNC))
        WaitUntilEnded(effect);
    return TRUE;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

// A sound server may answer: a sound card plays (an ALSA playback device), or a server is named
// (PULSE_SERVER) or listens where its clients look for it (the user's runtime folder, or the
// system's server).
bool MayHaveSoundServer()
{
    if (const char* named = std::getenv("PULSE_SERVER"); named && *named)
        return true;
    if (DIR* devices = opendir("/dev/snd")) {
        bool playback = false;
        while (const dirent* entry = readdir(devices)) {
            const std::string_view name = entry->d_name;
            playback = playback || (name.starts_with("pcmC") && name.ends_with("p"));
        }
        closedir(devices);
        if (playback)
            return true;
    }
    std::string runtime;
    if (const char* path = std::getenv("PULSE_RUNTIME_PATH"); path && *path)
        runtime = path;
    else if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        runtime = std::string(xdg) + "/pulse";
    return Exists(runtime.empty() ? "" : runtime + "/native") || Exists("/run/pulse/native") ||
           Exists("/var/run/pulse/native");
}

} // namespace

BOOL PlaySoundA(const char* sound, HMODULE module, DWORD flags)
{
    if (!OnUiThread())
        return FALSE;
    if (!sound) {
        if (g_effect)
            g_effect->stop();
        return TRUE;
    }
    std::string location = sound;
    if ((flags & SND_RESOURCE) == SND_RESOURCE && !FindResource(module, sound, &location)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    return Play(location, flags);
}

namespace qv::sound {

void RegisterWaveResource(HMODULE module, const std::string& name, const std::string& location)
{
    std::lock_guard lock(g_resourceLock);
    Resources()[{module, Lower(name)}] = location;
}

bool HasAudioOutput()
{
    // Qt Multimedia learns the outputs from the sound server, and says on standard error when no
    // server answers. Where the machine has no sound card and names no server, there is no
    // output to learn of, and the server is not asked.
    if (!MayHaveSoundServer())
        return false;
    return !QMediaDevices::audioOutputs().isEmpty();
}

bool IsPlaying()
{
    return g_effect && g_effect->isPlaying();
}

} // namespace qv::sound
