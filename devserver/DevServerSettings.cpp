/*
 * Builds the backend's settings by layering the struct's defaults, then the environment, then the
 * command-line flags, so a flag overrides the same setting from the environment. The first problem
 * writes a message through `error` and yields nothing. Key form and secret lengths are checked
 * only once every source is merged, so the values tested are the ones kept.
 */
#include "DevServerSettings.h"

#include <QDir>

namespace {

// Floor shared by the signing secret, the identity-token secret and the administrator key.
constexpr size_t kMinimumSecretLength = 32;

std::optional<quint16> parsePort(const QString& text)
{
    bool ok = false;
    // Non-numeric text fails here; 65536 parses but the range test refuses it, while 0 is kept.
    const uint value = text.toUInt(&ok);
    if (!ok || value > 65535) return std::nullopt; // 0 picks a free port
    return static_cast<quint16>(value);
}

std::filesystem::path defaultDataDir(const QProcessEnvironment& env)
{
    QString dataHome = env.value("XDG_DATA_HOME");
    // A missing or relative XDG_DATA_HOME falls back to HOME/.local/share; XDG_DATA_HOME=/srv/x
    // gives /srv/x/zelkor-devserver.
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome)) dataHome = env.value("HOME", QDir::homePath()) + "/.local/share";
    return std::filesystem::path((dataHome + "/zelkor-devserver").toStdString());
}

bool isPrintableKey(const std::string& key)
{
    // Only ASCII from '!' to '~' passes: an empty key, one over 200 bytes, or one with any blank
    // or control character is refused.
    if (key.empty() || key.size() > 200) return false;
    for (const char c : key) {
        if (c <= ' ' || c >= 127) return false;
    }
    return true;
}

} // namespace

std::optional<DevServerSettings> DevServerSettings::fromArguments(const QStringList& arguments, const QProcessEnvironment& env, QString* error)
{
    DevServerSettings settings;
    settings.dataDir = env.value("ZELKOR_DEVSERVER_DATA_DIR").isEmpty() ? defaultDataDir(env)
                                                                       : std::filesystem::path(env.value("ZELKOR_DEVSERVER_DATA_DIR").toStdString());
    // A present but empty or malformed port variable is an error, whereas an empty data-folder or
    // publishable-key variable means unset.
    if (env.contains("ZELKOR_DEVSERVER_PORT")) {
        auto port = parsePort(env.value("ZELKOR_DEVSERVER_PORT"));
        if (!port) {
            *error = "ZELKOR_DEVSERVER_PORT is not a port number";
            return std::nullopt;
        }
        settings.port = *port;
    }
    if (!env.value("ZELKOR_DEVSERVER_PUBLISHABLE_KEY").isEmpty()) settings.publishableKey = env.value("ZELKOR_DEVSERVER_PUBLISHABLE_KEY").toStdString();
    settings.jwtSecret = env.value("ZELKOR_DEVSERVER_JWT_SECRET").toStdString();
    settings.idTokenIssuer = env.value("ZELKOR_DEVSERVER_ID_TOKEN_ISSUER").toStdString();
    settings.idTokenSecret = env.value("ZELKOR_DEVSERVER_ID_TOKEN_SECRET").toStdString();
    settings.adminKey = env.value("ZELKOR_DEVSERVER_ADMIN_KEY").toStdString();

    // Index 0 is the program name. Each flag consumes the next argument, so a repeated flag keeps
    // its last value, and anything else, including a stray value, is refused.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        const bool known = arg == "--port" || arg == "--data-dir" || arg == "--publishable-key" || arg == "--id-token-issuer";
        if (!known) {
            *error = "unknown argument " + arg;
            return std::nullopt;
        }
        if (i + 1 >= arguments.size()) {
            *error = arg + " needs a value";
            return std::nullopt;
        }
        const QString& value = arguments[++i];
        if (arg == "--port") {
            auto port = parsePort(value);
            if (!port) {
                *error = "--port needs a port number";
                return std::nullopt;
            }
            settings.port = *port;
        } else if (arg == "--data-dir") {
            settings.dataDir = value.toStdString();
        } else if (arg == "--publishable-key") {
            settings.publishableKey = value.toStdString();
        } else {
            settings.idTokenIssuer = value.toStdString();
        }
    }

    // Checked after the flags, so --publishable-key "" is refused even though the default would
    // pass.
    if (!isPrintableKey(settings.publishableKey)) {
        *error = "the publishable key must be 1 to 200 printable characters without blanks";
        return std::nullopt;
    }
    if (!settings.jwtSecret.empty() && settings.jwtSecret.size() < kMinimumSecretLength) {
        *error = "ZELKOR_DEVSERVER_JWT_SECRET must be at least 32 characters";
        return std::nullopt;
    }
    // The identity secret is measured only when an issuer is set.
    if (!settings.idTokenIssuer.empty() && settings.idTokenSecret.size() < kMinimumSecretLength) {
        *error = "an identity-token issuer needs ZELKOR_DEVSERVER_ID_TOKEN_SECRET of at least 32 characters";
        return std::nullopt;
    }
    if (!settings.adminKey.empty() && settings.adminKey.size() < kMinimumSecretLength) {
        *error = "ZELKOR_DEVSERVER_ADMIN_KEY must be at least 32 characters";
        return std::nullopt;
    }
    return settings;
}

std::optional<DevServerSettings> DevServerSettings::fromArguments(const QStringList& arguments, QString* error)
{
    // Reads the live process environment.
    return fromArguments(arguments, QProcessEnvironment::systemEnvironment(), error);
}
