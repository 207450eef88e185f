#include "DevServerSettings.h"

#include <QDir>
#include <QProcessEnvironment>

namespace {

std::optional<quint16> parsePort(const QString& text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value > 65535) return std::nullopt; // 0 picks a free port
    return static_cast<quint16>(value);
}

QString defaultDataDir(const QProcessEnvironment& env)
{
    QString dataHome = env.value("XDG_DATA_HOME");
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome)) dataHome = QDir::homePath() + "/.local/share";
    return dataHome + "/zelkor-devserver";
}

} // namespace

std::optional<DevServerSettings> DevServerSettings::fromArguments(const QStringList& arguments, QString* error)
{
    const auto env = QProcessEnvironment::systemEnvironment();
    DevServerSettings settings;
    settings.dataDir = env.value("ZELKOR_DEVSERVER_DATA_DIR");
    if (settings.dataDir.isEmpty()) settings.dataDir = defaultDataDir(env);
    if (env.contains("ZELKOR_DEVSERVER_PORT")) {
        auto port = parsePort(env.value("ZELKOR_DEVSERVER_PORT"));
        if (!port) {
            *error = "ZELKOR_DEVSERVER_PORT is not a port number";
            return std::nullopt;
        }
        settings.port = *port;
    }
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (arg == "--port" && hasValue) {
            auto port = parsePort(arguments[++i]);
            if (!port) {
                *error = "--port needs a port number";
                return std::nullopt;
            }
            settings.port = *port;
        } else if (arg == "--data-dir" && hasValue) {
            settings.dataDir = arguments[++i];
        } else {
            *error = "unknown argument " + arg;
            return std::nullopt;
        }
    }
    return settings;
}
