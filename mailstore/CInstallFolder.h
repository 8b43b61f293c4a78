#pragma once
// CInstallFolder: where Quorvex is installed.
//
// The folder is the REG_SZ value "Install Directory" of the product key; when that cannot be
// read (or is empty), it is the folder of the running program. It is looked up on the first
// call and kept for the object's life. Paths use "/"; the folder has no trailing "/" (the root
// folder is "/" itself). There is no length limit.

#include <string>
#include <string_view>

class CInstallFolder {
public:
    CInstallFolder() = default;
    virtual ~CInstallFolder() = default;

    // The installation folder. The reference stays valid while the object lives.
    const std::string& GetInstallFolder();

    // folder + "/" + name, without doubling the "/" after the root folder; name alone when the
    // folder is unknown (""), so nothing lands in the root folder by mistake.
    static std::string JoinPath(std::string_view folder, std::string_view name);
    // The folder of the running program file ("" when it cannot be found).
    static std::string ProgramFolder();

private:
    std::string m_installFolder;
    bool m_known = false;
};
