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
#include <map>
#include <memory>
#include <mutex>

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
    return !QMediaDevices::audioOutputs().isEmpty();
}

bool IsPlaying()
{
    return g_effect && g_effect->isPlaying();
}

} // namespace qv::sound
