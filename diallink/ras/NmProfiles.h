#pragma once
// What NetworkManager knows about its connection profiles (the Remote Access entries), asked
// through nmcli. A profile is always named with the "id" keyword, so that a name that looks like a
// UUID or a file path is still taken as a name.

#include <string>
#include <vector>

namespace qv::ras {

struct NmProfile {
    std::string name;
    std::string type;   // "gsm", "pppoe", "vpn", "802-3-ethernet", ...
    std::string device; // active connections only
};

// The profiles that can connect this machine: every profile but the loopback one. status: the
// nmcli exit status (kNmcliNotRun when nmcli is missing; the list is then empty).
std::vector<NmProfile> ListProfiles(int* status);
// The connections that are up or coming up.
std::vector<NmProfile> ListActive(int* status);

// How a profile logs on: its user name and whether NetworkManager keeps its password itself.
struct NmLogon {
    std::string type;
    std::string userName;
    bool passwordKept = true; // also true for types that take no password
};
// Reads it; the nmcli exit status (0 on success).
int ReadLogon(const std::string& name, NmLogon* logon);

// The setting that holds a type's password ("gsm" for "gsm"), empty for types that have none.
std::string PasswordSetting(const std::string& type);

// A private file (mode 0600) in the runtime folder holding "<setting>.password:<password>", in
// the form nmcli reads with "passwd-file"; removed when the object goes.
class PasswordFile {
public:
    PasswordFile() = default;
    PasswordFile(const PasswordFile&) = delete;
    PasswordFile& operator=(const PasswordFile&) = delete;
    ~PasswordFile();

    // False when the file cannot be made or the password holds a line break (nmcli's format
    // cannot carry one).
    bool Create(const std::string& setting, const std::string& password);
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace qv::ras
