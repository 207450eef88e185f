#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

// What the local backend is told at start, from the command line first, then
// the environment, then the defaults:
//   --port / ZELKOR_DEVSERVER_PORT (0 picks a free port)
//   --data-dir / ZELKOR_DEVSERVER_DATA_DIR
//   --publishable-key / ZELKOR_DEVSERVER_PUBLISHABLE_KEY
//   --id-token-issuer / ZELKOR_DEVSERVER_ID_TOKEN_ISSUER
// Secrets come from the environment only, never from an argument that any
// local user can read in the process list:
//   ZELKOR_DEVSERVER_JWT_SECRET, ZELKOR_DEVSERVER_ID_TOKEN_SECRET,
//   ZELKOR_DEVSERVER_ADMIN_KEY
struct DevServerSettings {
    static constexpr quint16 kDefaultPort = 54321;
    // Public: it names the project, not a user. The program's default matches.
    static constexpr const char* kDefaultPublishableKey = "sb_publishable_zelkor_local";

    quint16 port = kDefaultPort;
    std::filesystem::path dataDir;
    std::string publishableKey = kDefaultPublishableKey;
    // Empty: made once and kept in the data folder with mode 0600.
    std::string jwtSecret;
    // The one issuer whose identity tokens are accepted, signed with HS256
    // under the secret below; empty turns identity-token sign-in off.
    std::string idTokenIssuer;
    std::string idTokenSecret;
    // Empty turns the test-only controls off.
    std::string adminKey;
    // How long a connection may take to send a request head.
    std::chrono::milliseconds headDeadline{5000};

    // Nothing when a setting is malformed; `error` then says which.
    static std::optional<DevServerSettings> fromArguments(const QStringList& arguments, const QProcessEnvironment& env, QString* error);
    static std::optional<DevServerSettings> fromArguments(const QStringList& arguments, QString* error);
};
