#include "console/CNewMailSound.h"

#include "console/ConsoleStrings.h"
#include "console/RegistryAccess.h"
#include "platform/sound/Sound.h"

#include <QtGlobal>

#include <filesystem>
#include <functional>

// The console's Qt resources (the silent wave sound); outside any namespace, as Qt asks.
static void InitConsoleResources()
{
    Q_INIT_RESOURCE(console_resources);
}

namespace qv::console {

void RegisterBlankSound()
{
    static const bool registered = [] {
        InitConsoleResources();
        qv::sound::RegisterWaveResource(ConsoleInstance(), kBlankSoundName, ":/console/BlankSound.wav");
        return true;
    }();
    (void)registered;
}

} // namespace qv::console

namespace {

constexpr const char* kSoundFileValue = "SoundFile";
constexpr const char* kEnableSoundValue = "EnableSound";
constexpr const char* kInstallDirectoryValue = "Install Directory";
constexpr const char* kDefaultSoundName = "New Message.wav";
constexpr const char* kMailBeepKey = "AppEvents\\Schemes\\Apps\\.Default\\MailBeep\\.current";
constexpr DWORD kPathBufferSize = 260;

std::string ReadString(HKEY root, const char* subkey, const char* valueName)
{
    char buffer[kPathBufferSize] = {};
    RegReadString(root, subkey, valueName, buffer, sizeof buffer, false);
    return buffer;
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

} // namespace

CNewMailSound::CNewMailSound()
{
    Load();
}

void CNewMailSound::Load()
{
    LoadSoundFile();
    LoadEnable();
}

void CNewMailSound::LoadSoundFile()
{
    using qv::console::kProductKey;
    // Each place is tried in turn; a registry failure moves on to the next one.
    const std::function<std::string()> places[] = {
        [] { return ReadString(HKEY_LOCAL_MACHINE, kProductKey, kSoundFileValue); },
        [] {
            std::string folder = ReadString(HKEY_LOCAL_MACHINE, kProductKey, kInstallDirectoryValue);
            return folder + (folder.empty() || folder.back() == '/' ? "" : "/") + kDefaultSoundName;
        },
        [] { return ReadString(HKEY_CURRENT_USER, kMailBeepKey, nullptr); },
    };
    for (const auto& place : places) {
        try {
            if (SetSoundFile(place().c_str()) && SoundFileExists())
                return;
        } catch (const CRegistryException&) {
        }
    }
    m_soundFile.clear();
}

void CNewMailSound::LoadEnable()
{
    try {
        BYTE flag = 1;
        RegReadBool(HKEY_LOCAL_MACHINE, qv::console::kProductKey, kEnableSoundValue, &flag);
        m_enabled = flag != 0;
    } catch (const CRegistryException&) {
        // Never chosen (missing above all): the sound plays when there is one to play, so a
        // fresh installation without any sound file starts with it switched off.
        m_enabled = !m_soundFile.empty();
    }
}

bool CNewMailSound::Save()
{
    // Both or neither: the flag as it was goes back when the path cannot be written.
    HKEY key = nullptr;
    BYTE previous[16];
    DWORD type = REG_NONE, size = sizeof previous;
    bool hadFlag = false;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, qv::console::kProductKey, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        hadFlag = RegQueryValueExA(key, kEnableSoundValue, nullptr, &type, previous, &size) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    try {
        RegWriteBool(HKEY_LOCAL_MACHINE, qv::console::kProductKey, kEnableSoundValue, m_enabled);
    } catch (const CRegistryException&) {
        return false;
    }
    try {
        RegWriteString(HKEY_LOCAL_MACHINE, qv::console::kProductKey, kSoundFileValue, m_soundFile.c_str(), false);
        return true;
    } catch (const CRegistryException&) {
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, qv::console::kProductKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            if (hadFlag)
                RegSetValueExA(key, kEnableSoundValue, 0, type, previous, size);
            else
                RegDeleteValueA(key, kEnableSoundValue);
            RegCloseKey(key);
        }
        return false;
    }
}

bool CNewMailSound::Play()
{
    if (!m_enabled || m_soundFile.empty())
        return false;
    return PlaySoundA(m_soundFile.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT) != FALSE;
}

bool CNewMailSound::SetSoundFile(const char* path)
{
    m_soundFile.clear();
    if (!path || std::char_traits<char>::length(path) > kMaxPathLength)
        return false;
    m_soundFile = path;
    return true;
}

bool CNewMailSound::SoundFileExists() const
{
    return Exists(m_soundFile);
}
