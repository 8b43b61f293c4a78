#include "host/HostSplash.h"

#include "platform/window/Window.h"

#include <QColor>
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
}

HostSplash::~HostSplash() = default;

void HostSplash::Hide()
{
    if (m_screen)
        m_screen->hide();
}

bool HostSplash::IsShown() const
{
    return m_screen && m_screen->isVisible();
}
