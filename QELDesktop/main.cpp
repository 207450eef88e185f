#include "app/AppDelegate.h"
#include "app/EarlyExit.h"
#include "app/LaunchArguments.h"
#include "app/TerminationSignals.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    LaunchArguments arguments(argc, argv);
    if (const auto early = EarlyExit::check(arguments)) {
        std::fputs(early->message.c_str(), early->toStandardError ? stderr : stdout);
        return early->status;
    }

    QApplication::setApplicationName("Zelkor");
    QApplication::setOrganizationDomain("halvek.com");
    QApplication::setDesktopFileName("com.halvek.qel.desktop");
    QApplication::setApplicationVersion(ZELKOR_VERSION);
    QApplication app(argc, argv);
    // A regular application that lives on in the tray when its window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, &QApplication::quit);

    AppDelegate delegate(std::move(arguments));
    QObject::connect(&app, &QApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    delegate.applicationDidFinishLaunching();
    return app.exec();
}
