#pragma once
// HostsPinner: keeps the addresses of the mail servers Quorvex talks to in a marked section of
// a hosts file (see HostsSection), one entry per server with the address the name service gave
// at the last pull.
//
// The hosts file is the REG_SZ value "HostsFile" of the product key; without it, the file
// "hosts" in the installation folder (a relay run by root may point the value at /etc/hosts).
// Each change reads the file, changes the section and replaces the file at once (see
// qv::files::ReplaceFile: the work file is the hosts path with "work.file" appended), with the
// file's folder locked from reading to writing. Every byte outside the section stays as it was.
//
// Results are true or false; the thread's last error tells the outcome: 0 after a successful
// pin, the name service's error (WSAHOST_NOT_FOUND, ...) when a name does not resolve, the file
// error (ERROR_ACCESS_DENIED, ...) when the file cannot be read or written.

#include "popfetch/HostsSection.h"

#include <optional>
#include <string>
#include <vector>

class HostsPinner {
public:
    // The hosts file of the setting.
    HostsPinner();
    // The hosts file at hostsPath.
    explicit HostsPinner(std::string hostsPath);
    ~HostsPinner();
    HostsPinner(const HostsPinner&) = delete;
    HostsPinner& operator=(const HostsPinner&) = delete;

    // Reads the hosts file and its section. True with nothing loaded when there is no file;
    // false when it cannot be read.
    bool Load();
    // Resolves name and writes its entry: an entry of the same name (without regard to case) gets
    // the new address and keeps its place, else the entry is appended; then saves. False when the
    // name is not a host name that begins with a letter (a dotted address is never pinned), when
    // the file cannot be read or written, or when the name does not resolve.
    bool PinHost(const char* name);
    // Removes the first entry of that name and saves. True when there is no file or no entry at
    // all; false when the name is not in the section (nothing is saved), is not a host name that
    // begins with a letter, or the file cannot be read or written.
    bool RemoveHost(const char* name);
    // Removes every entry and saves, which drops the section. True when there was nothing to
    // remove.
    bool RemoveAll();
    // Writes the loaded text with the section as it now is. A text that is left empty deletes the
    // hosts file.
    bool Save();

    const std::string& Path() const { return m_path; }
    const std::vector<HostsEntry>& Entries() const { return m_entries; }

    // The hosts file the setting names.
    static std::string ConfiguredPath();
    // Longest name written (the longest name the name service takes).
    static constexpr std::size_t kMaxNameLength = 253;

private:
    bool LoadLocked();
    bool SaveLocked();
    bool Resolve(const char* name, HostsEntry* entry);
    // The first entry of that name, without regard to case.
    std::vector<HostsEntry>::iterator FindEntry(const char* name);

    std::string m_path;
    std::optional<HostsSection> m_loaded; // absent when there is no hosts file
    std::vector<HostsEntry> m_entries;
    bool m_socketsStarted = false;
};
