#pragma once
// CEudoraClient: the adapter for Qualcomm Eudora. Users are Eudora's personalities: the
// dominant one (section "Settings", profile key "<Dominant>") and every one listed in the
// section "Personalities" of Eudora.ini (section "Persona-<name>"). Reads only.

#include "console/mailclients/CMailClient.h"

#include <string>

namespace qv::console {

class CEudoraClient : public CMailClient {
public:
    // Finds the settings file: App Paths\Eudora.exe "Path" followed by "/Eudora.ini".
    CEudoraClient();

    bool Detect() override;
    bool FindProgram() override;
    bool ApplyChoice() override { return true; }
    // True when the section "Personalities" held anything.
    bool LoadUsers() override;
    bool RestorePopHost(const char*, const char*) override { return true; }

    const std::string& GetSettingsPath() const { return m_settingsPath; }

private:
    bool SettingsFileExists();
    void ReadPersonality(const std::string& profileKey, const std::string& section);

    std::string m_settingsPath;
};

} // namespace qv::console
