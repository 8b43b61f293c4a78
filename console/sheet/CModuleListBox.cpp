#include "console/sheet/CModuleListBox.h"

#include "console/RegistryAccess.h"
#include "console/sheet/SheetStrings.h"

#include <sys/stat.h>

namespace qv::console {

namespace {

bool FileExists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// A non-empty string value, or "" for anything else.
std::string ReadText(HKEY root, const std::string& subkey, const char* valueName, DWORD size)
{
    std::string buffer(size, '\0');
    try {
        RegReadString(root, subkey.c_str(), valueName, buffer.data(), size, false);
    } catch (const CRegistryException&) {
        return {};
    }
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

} // namespace

CModuleListBox::CModuleListBox(QWidget* parent) : QListWidget(parent)
{
    m_installFolder = ReadText(HKEY_LOCAL_MACHINE, kProductKey, "Install Directory", 260);
}

void CModuleListBox::Clear()
{
    clear();
    m_paths.clear();
}

int CModuleListBox::AddModuleByStringId(UINT id)
{
    return AddModuleByName(SheetText(id));
}

int CModuleListBox::AddModuleByName(const std::string& name)
{
    // Without a known folder nothing of the installation can be found.
    if (m_installFolder.empty() || name.empty())
        return -1;
    for (const std::string& file : {"lib" + name + ".so", name}) {
        const std::string path = m_installFolder + "/" + file;
        if (FileExists(path))
            return AddModule(QString::fromStdString(name), path);
    }
    return -1;
}

int CModuleListBox::AddModuleByClsid(const std::string& classId)
{
    const std::string key = "CLSID\\" + classId;
    const std::string name = ReadText(HKEY_CLASSES_ROOT, key, "", 256);
    const std::string path = ReadText(HKEY_CLASSES_ROOT, key + "\\InprocServer32", "", 260);
    if (name.empty() || path.empty())
        return -1;
    return AddModule(QString::fromStdString(name), path);
}

int CModuleListBox::AddModule(const QString& displayName, const std::string& path)
{
    m_paths.push_back(path);
    auto* item = new QListWidgetItem(displayName);
    item->setData(Qt::UserRole, static_cast<int>(m_paths.size() - 1));
    addItem(item);
    return count() - 1;
}

const std::string* CModuleListBox::GetModulePath(int position) const
{
    const QListWidgetItem* it = item(position);
    if (position < 0 || !it)
        return nullptr;
    const int index = it->data(Qt::UserRole).toInt();
    if (index < 0 || index >= static_cast<int>(m_paths.size()))
        return nullptr;
    return &m_paths[index];
}

} // namespace qv::console
