#pragma once
// CNewMailSound: which sound file plays when new mail arrives and whether it plays. The
// settings are read when the object is made: "SoundFile" (a plain string) and "EnableSound" (a
// flag) under the product key. When "SoundFile" names no existing file, "New Message.wav" in the
// installation folder is used (the installation ships one), then the sound the user's scheme
// gives the new-mail event; otherwise there is no sound. A flag that was never stored (or does
// not read) means enabled when there is a sound, and disabled when there is none.
//
// The console also carries the practically silent wave resource "BlankSound" (a quarter second),
// with which the Options tab notices that a preview has ended. Used on the UI thread.

#include "platform/wintypes.h"

#include <string>

namespace qv::console {

// The module's silent wave resource.
inline constexpr const char* kBlankSoundName = "BlankSound";
// Registers "BlankSound" as a wave resource of the console module (done once).
void RegisterBlankSound();

} // namespace qv::console

class CNewMailSound {
public:
    // The longest sound file path (characters, without the terminator).
    static constexpr std::size_t kMaxPathLength = 259;

    CNewMailSound();

    // LoadSoundFile, then LoadEnable.
    void Load();
    void LoadSoundFile();
    void LoadEnable();
    // Writes "EnableSound" and "SoundFile", both or neither; false (silently: the caller tells the
    // user) when the registry refuses.
    bool Save();
    // Plays the file once, asynchronously, without a default sound. True when it started;
    // false when disabled, without a file, or when it could not start.
    bool Play();

    // The path becomes empty first; null or longer than kMaxPathLength leaves it empty (false).
    bool SetSoundFile(const char* path);
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    // True when the path names an existing file or folder.
    bool SoundFileExists() const;

    const std::string& GetSoundFile() const { return m_soundFile; }
    bool IsEnabled() const { return m_enabled; }

private:
    std::string m_soundFile;
    bool m_enabled = true;
};
