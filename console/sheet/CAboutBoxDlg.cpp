#include "console/sheet/CAboutBoxDlg.h"

#include "console/CIconButton.h"
#include "console/ConsoleIcons.h"
#include "console/RegistryAccess.h"
#include "console/RegistryKey.h"
#include "console/sheet/CModuleListBox.h"
#include "console/sheet/HostProgram.h"
#include "console/sheet/SheetHelp.h"
#include "console/sheet/SheetPages.h"
#include "console/sheet/SheetStrings.h"
#include "platform/version/VersionInfo.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <vector>

namespace qv::console {

namespace {

// The modules listed after the plug-ins, in this order; a file that is not installed is left out.
constexpr UINT kLaterModules[] = {kStrModuleMailStore, kStrModuleMimeReader, kStrModulePrintPlanner,
                                  kStrModulePrintWorker, kStrModuleDialLink, kStrModulePopDepot,
                                  kStrModuleCharString, kStrModuleSetupConsole, kStrModuleFreshet,
                                  kStrModuleInstall, kStrModuleUnInstall};

// A module's version block (read from its file, never loaded).
class VersionBlock {
public:
    explicit VersionBlock(const std::string& path)
    {
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
        if (size == 0)
            return;
        m_data.resize(size);
        if (!GetFileVersionInfoA(path.c_str(), handle, size, m_data.data()))
            m_data.clear();
    }

    bool Valid() const { return !m_data.empty(); }

    // The entry's text; "" when the record lacks it.
    QString Entry(const char* name) const
    {
        void* text = nullptr;
        UINT length = 0;
        const std::string subBlock = SheetText(kStrVersionBlock) + name;
        if (!VerQueryValueA(m_data.data(), subBlock.c_str(), &text, &length) || !text)
            return {};
        return QString::fromLocal8Bit(static_cast<const char*>(text));
    }

private:
    std::vector<char> m_data;
};

constexpr const char* kRightsReserved = "All rights reserved.";

template <typename T>
T* Named(T* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace

CAboutBoxDlg::CAboutBoxDlg(const std::string& hostProgram, QWidget* parent)
    : CSheetPage(kTemplateId, "About", kHelpContext, parent),
      m_hostProgram(hostProgram.empty() ? HostProgramPath() : hostProgram)
{
    BuildLayout();
}

void CAboutBoxDlg::BuildLayout()
{
    m_nameAndVersion = Named(new QLabel("Name And Version", this), 1196);
    m_copyright = Named(new QLabel("Copyright", this), 1107);
    m_notices = Named(new QPlainTextEdit(this), 1232);
    m_notices->setReadOnly(true);
    m_notices->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_modules = Named(new CModuleListBox(this), 1095);
    m_fileInfo = Named(new QListWidget(this), 1094);
    m_fileInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* groupTitle = Named(new QLabel("Program Information", this), 1215);
    QObject::connect(m_modules, &QListWidget::currentRowChanged, this, [this] { OnSelchangeModuleList(); });

    auto* header = new QGridLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(ConsoleIconPixmap(kIconQuorvex));
    header->addWidget(icon, 0, 0, 2, 1);
    header->addWidget(m_nameAndVersion, 0, 1);
    header->addWidget(m_copyright, 1, 1);
    m_rightsReserved = new QLabel(kRightsReserved, this);
    header->addWidget(m_rightsReserved, 2, 1);
    header->addWidget(Named(new CIconButton(kIconSecondLogo, this), 218), 0, 2, 2, 1);
    header->setColumnStretch(1, 1); // the texts stand beside the icon

    auto* program = new QGridLayout;
    program->addWidget(groupTitle, 0, 0, 1, 2);
    program->addWidget(Named(new QLabel("Module Name:", this), 1216), 1, 0);
    program->addWidget(Named(new QLabel("File Information:", this), 1217), 1, 1);
    program->addWidget(m_modules, 2, 0);
    program->addWidget(m_fileInfo, 2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(m_notices);
    layout->addLayout(program);
    AddCornerPicture(layout, this);

    // Right-click help over the group's title, the module list and the file list.
    m_helpAreas = new CHelpAreas(this);
    m_helpAreas->Add(groupTitle, 6900);
    m_helpAreas->Add(m_modules, 7000);
    m_helpAreas->Add(m_fileInfo, 7100);
}

bool CAboutBoxDlg::OnSetActive()
{
    Initialise();
    return true;
}

void CAboutBoxDlg::Initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    const VersionBlock host(m_hostProgram);
    if (host.Valid()) {
        m_nameAndVersion->setText(host.Entry("ProductName") + SheetQText(kStrVersionWord) +
                                  host.Entry("ProductVersion"));
        m_copyright->setText(host.Entry("LegalCopyright"));
        // The template's line, unless the notice says it already.
        m_rightsReserved->setVisible(!m_copyright->text().contains(kRightsReserved, Qt::CaseInsensitive));
        FillModules();
    }
    FillNotices();
}

void CAboutBoxDlg::FillModules()
{
    m_modules->AddModuleByStringId(kStrModuleQuorvex);
    m_modules->AddModuleByStringId(kStrModuleHtmlPrinter);
    AddServerModules();
    for (UINT id : kLaterModules)
        m_modules->AddModuleByStringId(id);
    if (m_modules->count() > 0)
        m_modules->setCurrentRow(0);
    OnSelchangeModuleList();
}

void CAboutBoxDlg::FillNotices()
{
    char user[260] = {};
    try {
        RegReadString(HKEY_LOCAL_MACHINE, (std::string(kProductKey) + "\\UserInfo").c_str(), "User", user,
                      sizeof user, false);
    } catch (const CRegistryException&) {
        user[0] = '\0';
    }
    std::string text = user[0] ? std::string(user) + "\r\n\r\n" + SheetText(kStrLegalWarning)
                               : SheetText(kStrLegalWarning);
    text += SheetText(kStrTrademarks);
    m_notices->setPlainText(QString::fromLocal8Bit(text.c_str()).replace("\r\n", "\n"));
}

void CAboutBoxDlg::AddServerModules()
{
    RegistryKey servers;
    const std::string serversKey = std::string(kServicesKey) + "\\Servers";
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, serversKey.c_str(), 0, KEY_READ, servers.Out()) != ERROR_SUCCESS)
        return;
    for (DWORD index = 0;; ++index) {
        char name[260];
        DWORD nameSize = sizeof name;
        if (RegEnumKeyExA(servers.Get(), index, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        RegistryKey server;
        if (RegOpenKeyExA(servers.Get(), name, 0, KEY_QUERY_VALUE, server.Out()) != ERROR_SUCCESS)
            continue;
        char classId[260] = {};
        DWORD type = 0;
        DWORD size = sizeof classId - 1;
        if (RegQueryValueExA(server.Get(), "Class", nullptr, &type, reinterpret_cast<BYTE*>(classId), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ)
            m_modules->AddModuleByClsid(classId);
    }
}

void CAboutBoxDlg::OnSelchangeModuleList()
{
    m_fileInfo->clear();
    const std::string* path = m_modules->GetModulePath(m_modules->currentRow());
    if (!path)
        return;
    const VersionBlock block(*path);
    if (!block.Valid())
        return;
    const std::pair<UINT, const char*> lines[] = {{kStrFileNameLine, "OriginalFilename"},
                                                  {kStrCompanyLine, "CompanyName"},
                                                  {kStrFileVersionLine, "FileVersion"}};
    for (const auto& [format, entry] : lines)
        m_fileInfo->addItem(SheetQText(format).replace("%s", block.Entry(entry)));
    m_fileInfo->setCurrentRow(0);
}

std::unique_ptr<CSheetPage> MakeAboutBox()
{
    return std::make_unique<CAboutBoxDlg>();
}

} // namespace qv::console
