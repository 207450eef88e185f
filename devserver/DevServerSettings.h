#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the local backend is told at start: its port and data folder, from
// the command line first, then the environment, then the defaults.
struct DevServerSettings {
    quint16 port = 54321;
    QString dataDir;

    static constexpr quint16 kDefaultPort = 54321;

    // Nothing when an argument is malformed; `error` then says which.
    static std::optional<DevServerSettings> fromArguments(const QStringList& arguments, QString* error);
};
