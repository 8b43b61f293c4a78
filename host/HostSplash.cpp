#include "host/HostSplash.h"

#include "platform/window/Window.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QSplashScreen>

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 140;

QPixmap SplashPicture()
{
    QPixmap picture(kWidth, kHeight);
    picture.fill(QColor(0x1f, 0x3a, 0x5f));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPointSize(28);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(0, 20, kWidth, 60), Qt::AlignCenter, QStringLiteral("Quorvex"));
    QFont line = painter.font();
    line.setPointSize(10);
    line.setBold(false);
    painter.setFont(line);
    painter.drawText(QRect(0, 85, kWidth, 30), Qt::AlignCenter, QStringLiteral("Starting the mail relay..."));
    return picture;
}

// A window the user works with or reads: not a menu, a tool tip or the splash itself.
bool IsOwnWindow(const QWidget* widget)
{
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

// Watches every widget of the program until the first window other than the splash shows.
class SplashWatcher final : public QObject {
public:
    explicit SplashWatcher(HostSplash* splash) : m_splash(splash) { qApp->installEventFilter(this); }
    ~SplashWatcher() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && IsOwnWindow(widget))
                m_splash->Hide();
        }
        return false;
    }

private:
    HostSplash* m_splash;
};

} // namespace

HostSplash::HostSplash()
{
    if (!qv::window::HasDisplay())
        return;
    m_screen = std::make_unique<QSplashScreen>(SplashPicture());
    m_screen->show();
    // Painted now, without running the event loop: the window's messages must wait until the
    // start-up has made the component manager.
    m_screen->repaint();
    m_watcher = std::make_unique<SplashWatcher>(this);
}

HostSplash::~HostSplash() = default;

void HostSplash::Hide()
{
    if (m_screen)
        m_screen->hide();
    // Nothing more to watch for (a filter may be removed while it runs).
    if (m_watcher)
        qApp->removeEventFilter(m_watcher.get());
}

bool HostSplash::IsShown() const
{
    return m_screen && m_screen->isVisible();
}
