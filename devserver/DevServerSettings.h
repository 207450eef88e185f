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
    static constexpr const char* kUsage =
        "Usage: zelkor-devserver [--port N] [--data-dir DIR] [--publishable-key KEY] [--id-token-issuer ISSUER]\n"
        "The local backend for Zelkor, on 127.0.0.1 only.\n"
        "  --port N                 port to listen on (ZELKOR_DEVSERVER_PORT; default 54321; 0 picks a free one)\n"
        "  --data-dir DIR           folder of its SQLite file and one-time codes\n"
        "                           (ZELKOR_DEVSERVER_DATA_DIR; default ~/.local/share/zelkor-devserver)\n"
        "  --publishable-key KEY    the key clients send (ZELKOR_DEVSERVER_PUBLISHABLE_KEY)\n"
        "  --id-token-issuer ISSUER accept identity tokens from this test issuer (ZELKOR_DEVSERVER_ID_TOKEN_ISSUER)\n"
        "  --help, --version        print this or the version and stop\n"
        "Secrets come from the environment only: ZELKOR_DEVSERVER_JWT_SECRET, ZELKOR_DEVSERVER_ID_TOKEN_SECRET,\n"
        "ZELKOR_DEVSERVER_ADMIN_KEY.\n";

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
    // How long a kept-open connection may stay silent, and how many the
    // server keeps open at once.
    std::chrono::milliseconds idleTimeout{60'000};
    std::size_t maxConnections = 512;
    // The speech model's folder; none: the one PocketSphinx was installed
    // with. A folder without the model turns speech to text off (tests).
    std::optional<std::filesystem::path> speechModel;

    // Nothing when a setting is malformed; `error` then says which.
    static std::optional<DevServerSettings> fromArguments(const QStringList& arguments, const QProcessEnvironment& env, QString* error);
    static std::optional<DevServerSettings> fromArguments(const QStringList& arguments, QString* error);
};
