/*
 * Starts the local backend. --help and --version are answered before Qt starts; then termination
 * handling is installed, settings are parsed, and the server is built and set listening. Its URLs,
 * key and folders are printed, and the event loop runs until a signal quits it. The exit status is
 * 2 for bad arguments, 1 when the server cannot be built or cannot listen, and otherwise what the
 * event loop returns.
 */
#include "DevServer.h"
#include "DevServerSettings.h"
#include "app/TerminationSignals.h"
#include "platform/LiveClock.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <exception>

// The local backend: answers the program's backend calls on loopback only.
int main(int argc, char** argv)
{
    // The first of these flags found wins wherever it stands, and the other arguments are not
    // looked at.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(DevServerSettings::kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("zelkor-devserver %s\n", ZELKOR_VERSION);
            return 0;
        }
    }

    QCoreApplication app(argc, argv);
    // SIGINT and SIGTERM reach the event loop through a self-pipe, so the
    // server closes its database the normal way.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, &QCoreApplication::quit);
    QString error;
    auto settings = DevServerSettings::fromArguments(app.arguments(), &error);
    if (!settings) {
        std::fprintf(stderr, "zelkor-devserver: %s (see --help)\n", qPrintable(error));
        return 2;
    }

    LiveClock clock;
    std::unique_ptr<DevServer> server;
    try {
        server = std::make_unique<DevServer>(*settings, clock);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "zelkor-devserver: %s\n", failure.what());
        return 1;
    }
    // A port of 0 means listening failed.
    const quint16 port = server->listen();
    if (port == 0) {
        std::fprintf(stderr, "zelkor-devserver: cannot listen on 127.0.0.1:%u\n", unsigned(settings->port));
        return 1;
    }
    std::printf("zelkor-devserver started.\n"
                "         API URL: %s\n"
                "    Realtime URL: ws://127.0.0.1:%u/realtime/v1/websocket\n"
                " Publishable key: %s\n"
                "     Data folder: %s\n"
                "  One-time codes: %s\n",
        server->apiUrl().c_str(), unsigned(port), server->publishableKey().c_str(), server->dataDir().c_str(), server->codesFile().c_str());
    // Flushed so the banner appears at once even when stdout is a pipe.
    std::fflush(stdout);

    const int status = app.exec();
    // Reset here, so the server is destroyed while the application object still exists.
    server.reset();
    return status;
}
