#pragma once
// The console's help: one page per context number, "<context>.html" in the help folder beside
// the host program ("help"), opened with the desktop's browser; the contents are "index.html".
// Where the page is not shipped, the user is told "Help is not available".
//
// CHelpAreas gives a page its hot areas: a right-click inside one of the widgets it watches
// opens that area's context.

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class QWidget;

namespace qv::console {

inline constexpr const char* kHelpNotAvailable = "Help is not available";

// The folder of the help pages: the host program's folder and "help".
QString HelpFolder();

// Opens the page of context (true), or says that help is not available (false). owner: the
// window that owns the message box.
bool ShowHelpContext(int context, QWidget* owner = nullptr);
// A hot area's help: the same page.
bool ShowHelpPopup(int context, QWidget* owner = nullptr);
// The help's contents page.
bool ShowHelpContents(QWidget* owner = nullptr);

// Tests: another help folder (empty: the default) and a browser that records what it is asked
// to open (empty: the desktop's).
void SetHelpFolderForTesting(const QString& folder);
void SetHelpBrowserForTesting(std::function<bool(const QUrl&)> browser);

class CHelpAreas : public QObject {
public:
    explicit CHelpAreas(QObject* parent) : QObject(parent) {}

    // A right-click on area (or its scrolled view) opens context. Areas are tested in the order
    // they were added.
    void Add(QWidget* area, int context);
    // The context of the first area under globalPos, or 0.
    int ContextAt(const QPoint& globalPos) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<std::pair<QWidget*, int>> m_areas;
};

} // namespace qv::console
