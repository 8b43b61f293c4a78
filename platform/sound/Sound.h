#pragma once
// Sound playback the way the system's code asks for it: PlaySoundA with a file name, a wave
// resource of a module, or null to stop, on Qt Multimedia (QSoundEffect).
//
// Only WAVE files (RIFF "WAVE" with PCM data) are played. One sound plays at a time in the
// process: a new sound replaces the one that is playing, unless SND_NOWAIT is given while a
// sound plays. Where the machine has no audio output device, nothing plays and PlaySoundA
// answers FALSE, so an unattended relay stays silent without complaint.
//
// Call it on the thread that runs the Qt application (the UI thread): the player belongs to
// that thread's event loop. A call from another thread plays nothing and answers FALSE.

#include "platform/wintypes.h"

#include <string>

constexpr DWORD SND_SYNC = 0x0000;       // play, and return when the sound has ended
constexpr DWORD SND_ASYNC = 0x0001;      // return as soon as the sound has started
constexpr DWORD SND_NODEFAULT = 0x0002;  // no default sound when this one cannot play (there is none)
constexpr DWORD SND_NOSTOP = 0x0010;     // do not stop a sound that is playing (like SND_NOWAIT)
constexpr DWORD SND_NOWAIT = 0x2000;     // fail at once when a sound is playing
constexpr DWORD SND_FILENAME = 0x20000;  // sound is a file path
constexpr DWORD SND_RESOURCE = 0x40004;  // sound names a wave resource of module

// Plays sound as flags say; sound == null stops what is playing (TRUE). FALSE when the file or
// resource is missing or no WAVE, when no audio output exists, when a sound is playing and
// SND_NOWAIT / SND_NOSTOP is given, or on a call from another thread than the UI thread.
BOOL PlaySoundA(const char* sound, HMODULE module, DWORD flags);
inline BOOL PlaySound(const char* s, HMODULE m, DWORD f) { return PlaySoundA(s, m, f); }

namespace qv::sound {

// Makes name a wave resource of module: location is a file path or a Qt resource path
// (":/prefix/file.wav"). Registering a name again replaces the location.
void RegisterWaveResource(HMODULE module, const std::string& name, const std::string& location);

// True when the file at location (a path or a Qt resource path) is a RIFF WAVE file with a
// "fmt " chunk and a "data" chunk.
bool IsWaveFile(const std::string& location);

// True when the machine has an audio output device. The sound server is asked only where one may
// exist: a sound card that plays, PULSE_SERVER, or a server's socket in the runtime folder or the
// system's; elsewhere the answer is false without a word from Qt Multimedia on standard error.
bool HasAudioOutput();

// True while a sound started by PlaySoundA plays.
bool IsPlaying();

} // namespace qv::sound
