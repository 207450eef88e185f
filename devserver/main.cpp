#include "DevServer.h"
#include "DevServerSettings.h"
#include "platform/LiveClock.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <exception>

namespace {

void quitOnSignal(int) { QCoreApplication::quit(); }

} // namespace

// The local backend: answers the program's backend calls on loopback only.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString error;
    auto settings = DevServerSettings::fromArguments(app.arguments(), &error);
    if (!settings) {
        std::fprintf(stderr, "zelkor-devserver: %s\n", qPrintable(error));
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
    std::fflush(stdout);

    std::signal(SIGINT, quitOnSignal);
    std::signal(SIGTERM, quitOnSignal);
    const int status = app.exec();
    server.reset();
    return status;
}
