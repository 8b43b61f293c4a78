#include "console/sheet/tests/SheetTestSupport.h"

#include "console/sheet/SheetHelp.h"
#include "platform/resources/Resources.h"
#include "platform/testsupport/TestSupport.h"

#include <QApplication>
#include <QTimer>

namespace qv::console::test {

JournalPage::JournalPage(const QString& caption, std::vector<std::string>* journal, int helpContext)
    : CSheetPage(100, caption, helpContext), m_journal(journal)
{
}

bool JournalPage::Note(const char* hook, bool answer)
{
    m_journal->push_back(Caption().toStdString() + ":" + hook);
    if (std::string(hook) == "SetActive" && wizardButtons && Frame())
        Frame()->SetWizardButtons(wizardButtons);
    return answer;
}

MessageBoxRecorder::MessageBoxRecorder()
{
    qv::resources::SetMessageBoxPresenter(
        [this](HWND, const std::string& text, const std::string& caption, UINT type, DWORD) {
            m_shown.push_back({caption, text, type});
            if (m_answers.empty())
                return DefaultMessageBoxAnswer(type);
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    qv::resources::SetMessageBoxPresenter({});
}

bool MessageBoxRecorder::ShownText(const std::string& part) const
{
    for (const ShownBox& box : m_shown) {
        if (box.text.find(part) != std::string::npos)
            return true;
    }
    return false;
}

HelpPages::HelpPages(const std::vector<int>& contexts, bool contents)
{
    const std::string folder = qv::test::MakeTempDir("help");
    for (int context : contexts)
        qv::test::WriteFile(folder + "/" + std::to_string(context) + ".html", "<html></html>");
    if (contents)
        qv::test::WriteFile(folder + "/index.html", "<html></html>");
    SetHelpFolderForTesting(QString::fromStdString(folder));
    SetHelpBrowserForTesting([this](const QUrl& url) {
        m_opened.push_back(url);
        return true;
    });
}

HelpPages::~HelpPages()
{
    SetHelpFolderForTesting({});
    SetHelpBrowserForTesting({});
}

bool HelpPages::OpenedContext(int context) const
{
    for (const QUrl& url : m_opened) {
        if (url.fileName() == QString::number(context) + ".html")
            return true;
    }
    return false;
}

void WhenModal(std::function<void(QWidget*)> script)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, script] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        script(modal);
    });
    timer->start(5);
}

} // namespace qv::console::test
