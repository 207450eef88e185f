/*
 * Drives the tray icon through a QSystemTrayIcon and an owned QMenu. The constructor wires the
 * menu and click signals. setIcon shows the icon once it holds a non-null image. setMenu patches
 * the existing menu in place through MenuRenderer and rebuilds it only when its shape changed.
 */
#include "app/LiveStatusItemHost.h"

#include "app/MenuRenderer.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>

LiveStatusItemHost::LiveStatusItemHost() : menu_(std::make_unique<QMenu>())
{
    tray_.setContextMenu(menu_.get());
    // A hook run each time the menu is about to show; when it is empty, nothing runs.
    QObject::connect(menu_.get(), &QMenu::aboutToShow, this, [this] {
        if (onMenuOpening) onMenuOpening();
    });
    QObject::connect(&tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only Trigger, a plain click, pops the menu here. Right clicks already open it through
        // setContextMenu, and double or middle clicks are ignored.
        if (reason != QSystemTrayIcon::Trigger) return;
        menu_->popup(QCursor::pos());
    });
    // Shown with its first icon: a tray icon shown without one is refused.
}

LiveStatusItemHost::~LiveStatusItemHost() { tray_.hide(); }

bool LiveStatusItemHost::available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void LiveStatusItemHost::setIcon(const QImage& icon)
{
    tray_.setIcon(QIcon(QPixmap::fromImage(icon)));
    if (!tray_.isVisible() && !tray_.icon().isNull()) tray_.show();
}

void LiveStatusItemHost::setToolTip(const std::string& text)
{
    // Some trays read the tool tip as markup.
    tray_.setToolTip(QString::fromStdString(text).toHtmlEscaped());
}

void LiveStatusItemHost::setMenu(MenuModel menu)
{
    if (!MenuRenderer::update(*menu_, menu)) MenuRenderer::fill(*menu_, menu);
}
