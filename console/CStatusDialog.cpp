#include "console/CStatusDialog.h"

#include "console/ConsoleDisplay.h"
#include "console/ConsoleHost.h"
#include "console/ConsoleStrings.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The window's size in dialog units (a quarter of the average character width, an eighth of
// the character height).
constexpr int kWidthUnits = 188;
constexpr int kHeightUnits = 55;

} // namespace

CStatusDialog::CStatusDialog(HWND parentWindow)
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_parentWindow(parentWindow)
{
    setModal(false);
}

CStatusDialog::~CStatusDialog() = default;

bool CStatusDialog::Create()
{
    {
        std::lock_guard lock(m_lock);
        if (m_exists)
            return false;
        m_exists = true;
    }
    m_caption = QString::fromStdString(qv::console::LoadConsoleString(qv::console::kStrStatusCaption));
    if (!m_text) {
        m_text = new QLabel(this);
        m_text->setObjectName(QString::number(kStatusTextId));
        m_cancel = new QPushButton(tr("Cancel"), this);
        m_cancel->setObjectName(QStringLiteral("2"));
        connect(m_cancel, &QPushButton::clicked, this, &CStatusDialog::reject);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(m_cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_text);
        layout->addLayout(buttons);
        const QFontMetrics metrics(font());
        resize(kWidthUnits * metrics.averageCharWidth() / 4, kHeightUnits * metrics.height() / 8);
    }
    m_text->setText(m_statusText);
    setWindowTitle(m_caption);
    CentreOnScreen();
    // Minimised, then hidden: the host shows it as a taskbar button during a transaction.
    setWindowState(windowState() | Qt::WindowMinimized);
    hide();
    UpdateCaption();
    return true;
}

void CStatusDialog::Destroy()
{
    {
        std::lock_guard lock(m_lock);
        m_exists = false;
    }
    hide();
}

bool CStatusDialog::SetStatusText(const std::string& text)
{
    const QString shown = QString::fromStdString(text);
    {
        std::lock_guard lock(m_lock);
        if (!m_exists)
            return false;
        m_statusText = shown;
    }
    // Runs at once on the UI thread; from another thread it is queued to it. (The object
    // itself outlives the call: its owner deletes it only on the UI thread, under its own lock.)
    QMetaObject::invokeMethod(this, [this, shown] { ApplyText(shown); }, Qt::AutoConnection);
    return true;
}

void CStatusDialog::ShowStatus(bool show)
{
    // Without a display nobody could see it: an unattended relay shows nothing.
    if (show && !qv::console::CanShowDialogs())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, show] {
            if (!show)
                hide();
            else if (m_exists)
                setVisible(true);
        },
        Qt::AutoConnection);
}

std::string CStatusDialog::StatusText() const
{
    std::lock_guard lock(m_lock);
    return m_statusText.toStdString();
}

QString CStatusDialog::ShownText() const
{
    return m_text ? m_text->text() : QString();
}

void CStatusDialog::reject()
{
    const char* by = m_cancelBy ? m_cancelBy : "Cancel button";
    m_cancelBy = nullptr;
    // A check that runs is stopped where it is: the log says by whom, and during what.
    if (m_service.IsTransactionRunning()) {
        const std::string during = StatusText();
        qv::console::LogLine(2, std::string("The user cancelled the mail check in the status window (") + by + ")" +
                                    (during.empty() ? "" : ", during \"" + during + "\"") + ".");
    }
    m_service.CancelAll();
}

void CStatusDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        m_cancelBy = "Escape key";
    QDialog::keyPressEvent(event);
    m_cancelBy = nullptr;
}

void CStatusDialog::closeEvent(QCloseEvent* event)
{
    m_cancelBy = "Close button";
    QDialog::closeEvent(event);
    m_cancelBy = nullptr;
}

void CStatusDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        UpdateCaption();
}

void CStatusDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    UpdateCaption();
}

void CStatusDialog::ApplyText(const QString& text)
{
    if (m_text)
        m_text->setText(text);
    UpdateCaption();
}

void CStatusDialog::UpdateCaption()
{
    QString status;
    {
        std::lock_guard lock(m_lock);
        status = m_statusText;
    }
    setWindowTitle(isMinimized() ? status : m_caption);
}

void CStatusDialog::CentreOnScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = frameGeometry().size();
    move(area.width() / 2 - size.width() / 2, area.height() / 2 - size.height() / 2);
}
