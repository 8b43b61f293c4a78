#pragma once
// CAboutBoxDlg: the About tab. The host program's product name, version and legal notice; the
// program files and installed fetch plug-ins (with the selected one's file name, company and
// version, from each module's version record); the registered user's name and the notices.

#include "console/sheet/CSheetPage.h"

#include <string>

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace qv::console {

class CHelpAreas;
class CModuleListBox;

class CAboutBoxDlg : public CSheetPage {
public:
    static constexpr int kTemplateId = 213;
    static constexpr int kHelpContext = 13000;

    // hostProgram: the program whose version record names the product; empty for the running
    // program (the host that loaded the console).
    explicit CAboutBoxDlg(const std::string& hostProgram = {}, QWidget* parent = nullptr);

    // Fills the page (once).
    void Initialise();
    bool OnSetActive() override;

    void AddServerModules();
    void OnSelchangeModuleList();

    CModuleListBox* ModuleList() const { return m_modules; }
    QListWidget* FileList() const { return m_fileInfo; }
    CHelpAreas* HelpAreas() const { return m_helpAreas; }

private:
    void BuildLayout();
    void FillModules();
    void FillNotices();

    std::string m_hostProgram;
    bool m_initialised = false;
    QLabel* m_nameAndVersion;
    QLabel* m_copyright;
    QLabel* m_rightsReserved; // "All rights reserved.", where the legal notice lacks it
    QPlainTextEdit* m_notices;
    CModuleListBox* m_modules;
    QListWidget* m_fileInfo;
    CHelpAreas* m_helpAreas;
};

} // namespace qv::console
