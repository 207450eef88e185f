#pragma once

#include "app/LaunchArguments.h"

#include <QObject>
#include <memory>

class LiveClock;
class LiveMainQueue;
class LiveUserDefaults;
class MainWindow;
class QSystemTrayIcon;
class QMenu;

// Owns every service of the program and wires them at launch, in dependency
// order; destruction runs in reverse. Lives for the whole process, on the
// main thread.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(LaunchArguments arguments);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    void showWindow();

private:
    void installStatusItem();

    LaunchArguments arguments_;
    std::unique_ptr<LiveClock> clock_;
    std::unique_ptr<LiveMainQueue> mainQueue_;
    std::unique_ptr<LiveUserDefaults> defaults_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<QMenu> statusMenu_;
    std::unique_ptr<QSystemTrayIcon> statusItem_;
};
