#include "app/AppDelegate.h"

#include "app/MainWindow.h"
#include "platform/AppFolders.h"
#include "platform/LiveClock.h"
#include "platform/LiveMainQueue.h"
#include "platform/LiveUserDefaults.h"
#include "platform/Log.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

namespace {

// The menu-bar mark until the design kit draws the real one: a ring with a
// dot, legible at tray sizes on light and dark panels.
QIcon statusMark()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 48), 8));
    painter.setBrush(QColor(250, 250, 252));
    painter.drawEllipse(QRectF(6, 6, 52, 52));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 40, 48));
    painter.drawEllipse(QRectF(24, 24, 16, 16));
    return QIcon(pixmap);
}

} // namespace

AppDelegate::AppDelegate(LaunchArguments arguments)
    : arguments_(std::move(arguments))
    , clock_(std::make_unique<LiveClock>())
    , mainQueue_(std::make_unique<LiveMainQueue>())
{
    auto folders = AppFolders::fromProcessEnvironment();
    if (!folders) Log::line("zelkor", "no home folder: settings are kept for this run only");
    const auto defaultsFile = folders ? folders->config() / "defaults.json" : std::filesystem::path();
    defaults_ = std::make_unique<LiveUserDefaults>(defaultsFile);
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    window_ = std::make_unique<MainWindow>();
    connect(window_.get(), &MainWindow::quitRequested, qApp, &QApplication::quit);
    connect(window_.get(), &MainWindow::firstShown, this, [] { Log::line("zelkor", "main window shown"); });
    installStatusItem();
    showWindow();
}

void AppDelegate::installStatusItem()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        Log::line("zelkor", "no system tray on this desktop: the status item is not shown");
        return;
    }
    statusMenu_ = std::make_unique<QMenu>();
    statusMenu_->addAction(tr("Open Zelkor"), this, [this] { showWindow(); });
    statusMenu_->addSeparator();
    statusMenu_->addAction(tr("Quit Zelkor"), qApp, &QApplication::quit);
    statusItem_ = std::make_unique<QSystemTrayIcon>(statusMark());
    statusItem_->setToolTip("Zelkor");
    statusItem_->setContextMenu(statusMenu_.get());
    connect(statusItem_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) showWindow();
    });
    statusItem_->show();
}

void AppDelegate::showWindow()
{
    if (!window_) return;
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void AppDelegate::applicationWillTerminate()
{
    Log::line("zelkor", "quitting");
    if (statusItem_) statusItem_->hide();
    window_.reset();
}
