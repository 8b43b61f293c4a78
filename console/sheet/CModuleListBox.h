#pragma once
// CModuleListBox: the About page's list of Quorvex's program files and plug-ins; each item keeps
// the path of its module file beside its display name.

#include "platform/wintypes.h"

#include <QListWidget>

#include <string>
#include <vector>

namespace qv::console {

class CModuleListBox : public QListWidget {
public:
    // Reads the installation folder ("Install Directory"; empty when missing).
    explicit CModuleListBox(QWidget* parent = nullptr);

    void Clear();
    // The module named by a string of the console's table.
    int AddModuleByStringId(UINT id);
    // A module of the installation folder: the library "lib<name>.so", else the program
    // "<name>"; -1 (nothing added) when neither file exists or the folder is unknown.
    int AddModuleByName(const std::string& name);
    // A component registered for in-process use: HKEY_CLASSES_ROOT CLSID\<classId> names it and
    // its InprocServer32 gives the path; -1 when either is missing.
    int AddModuleByClsid(const std::string& classId);
    // Appends an item; its position.
    int AddModule(const QString& displayName, const std::string& path);
    // The path of the item at position; null outside the list.
    const std::string* GetModulePath(int position) const;

    const std::string& InstallFolder() const { return m_installFolder; }

private:
    std::vector<std::string> m_paths;
    std::string m_installFolder;
};

} // namespace qv::console
