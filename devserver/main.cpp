#include "DevServerSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QTcpServer>
#include <cstdio>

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
    if (!QDir().mkpath(settings->dataDir)) {
        std::fprintf(stderr, "zelkor-devserver: cannot create %s\n", qPrintable(settings->dataDir));
        return 1;
    }

    QHttpServer server;
    server.route("/health", [] { return QHttpServerResponse(QJsonObject{{"status", "ok"}}); });

    const quint16 port = server.listen(QHostAddress::LocalHost, settings->port);
    if (port == 0) {
        std::fprintf(stderr, "zelkor-devserver: cannot listen on 127.0.0.1:%u\n", unsigned(settings->port));
        return 1;
    }
    std::printf("zelkor-devserver started.\n         API URL: http://127.0.0.1:%u\n     Data folder: %s\n", unsigned(port), qPrintable(settings->dataDir));
    std::fflush(stdout);
    return app.exec();
}
