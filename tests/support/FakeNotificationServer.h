#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <vector>

// A desktop notification server on a test's bus: it owns the well-known
// name, records what it is asked to show and close, answers capabilities
// and server information as the test says, and emits the server's signals
// on request.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint id = 0;
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    // Claims the name on `bus` (a connection of its own); check claimed().
    explicit FakeNotificationServer(QDBusConnection bus);
    ~FakeNotificationServer() override;

    bool claimed() const { return claimed_; }
    // Lets go of the name, as a server that quits.
    void release();

    void invokeAction(uint id, const QString& action) { emitSignal(bus_, "ActionInvoked", {id, action}); }
    void sendActivationToken(uint id, const QString& token) { emitSignal(bus_, "ActivationToken", {id, token}); }
    void closed(uint id, uint reason = 2) { emitSignal(bus_, "NotificationClosed", {id, reason}); }
    // The same signal from any connection, as a stranger on the bus would send it.
    static void emitSignal(QDBusConnection from, const char* name, const QVariantList& arguments);

    QStringList capabilities{QStringLiteral("body"), QStringLiteral("actions")};
    std::vector<Shown> shown;
    std::vector<uint> closeRequests;

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& protocolVersion);

private:
    QDBusConnection bus_;
    bool claimed_ = false;
    uint nextId_ = 1;
};
