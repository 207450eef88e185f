/*
 * Serves the desktop notification interface on a test's own bus connection. The constructor claims
 * the object path and the service name, and release or the destructor gives both back. The slots
 * record Notify and close requests for the test to inspect, and signals are sent through
 * emitSignal.
 */
#include "FakeNotificationServer.h"

#include <QDBusMessage>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

FakeNotificationServer::FakeNotificationServer(QDBusConnection bus) : bus_(std::move(bus))
{
    // Short-circuits, so the name is requested only once the connection is up and the object is
    // registered; claimed_ is true only if all three succeed.
    claimed_ = bus_.isConnected() && bus_.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
               bus_.registerService(kService);
}

FakeNotificationServer::~FakeNotificationServer() { release(); }

void FakeNotificationServer::release()
{
    // Does nothing once released, so an explicit release() followed by the destructor unregisters
    // only once.
    if (!claimed_) return;
    bus_.unregisterService(kService);
    bus_.unregisterObject(kPath);
    claimed_ = false;
}

void FakeNotificationServer::emitSignal(QDBusConnection from, const char* name, const QVariantList& arguments)
{
    // The signal carries the server's path and interface but goes out on whichever connection is
    // passed in.
    auto message = QDBusMessage::createSignal(kPath, kService, QString::fromLatin1(name));
    message.setArguments(arguments);
    from.send(message);
}

uint FakeNotificationServer::Notify(const QString&, uint replacesId, const QString&, const QString& summary,
                                    const QString& body, const QStringList& actions, const QVariantMap& hints, int)
{
    // A nonzero replacesId is reused as the answer; otherwise ids count up from 1. A replacement
    // is still appended to `shown` as a new entry.
    const uint id = replacesId != 0 ? replacesId : nextId_++;
    shown.push_back({id, replacesId, summary, body, actions, hints});
    return id;
}

// Only recorded: no NotificationClosed follows unless the test calls closed().
void FakeNotificationServer::CloseNotification(uint id) { closeRequests.push_back(id); }

QStringList FakeNotificationServer::GetCapabilities() { return capabilities; }

QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version, QString& protocolVersion)
{
    vendor = QStringLiteral("Zelkor tests");
    version = QStringLiteral("1");
    protocolVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
}
