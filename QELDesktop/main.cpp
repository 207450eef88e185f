#include "app/AppDelegate.h"
#include "app/LaunchArguments.h"
#include "app/TerminationSignals.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    LaunchArguments arguments(argc, argv);
    if (arguments.has("--version")) {
        std::printf("Zelkor %s\n", ZELKOR_VERSION);
        return 0;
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
