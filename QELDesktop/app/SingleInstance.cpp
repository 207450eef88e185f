/*
 * Keeps one copy of the program per session through a D-Bus name. claim() exports Activate, then
 * tries to take the name, and undoes the export when the name is taken. A later copy uses
 * activateOwner() to call the owner's Activate, which runs onActivate. The object and the name are
 * released on destruction only if this copy took them.
 */
#include "app/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

SingleInstance::SingleInstance(QDBusConnection bus, QString name) : bus_(std::move(bus)), name_(std::move(name)) {}

SingleInstance::~SingleInstance()
{
    if (!owned_) return;
    bus_.unregisterObject(kObjectPath);
    bus_.unregisterService(name_);
}

bool SingleInstance::claim()
{
    if (!bus_.isConnected()) return false;
    // Only the one method is exported: nothing else of the program is
    // reachable over the bus.
    if (!bus_.registerObject(kObjectPath, this, QDBusConnection::ExportScriptableSlots)) return false;
    auto* bus = bus_.interface();
    // The request neither waits in a queue nor lets another copy take the name over later, so a
    // taken name fails at once.
    const auto reply = bus->registerService(name_, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus_.unregisterObject(kObjectPath);
        return false;
    }
    owned_ = true;
    return true;
}

bool SingleInstance::activateOwner() const
{
    // The name is used as both the service and the interface of the call.
    auto call = QDBusMessage::createMethodCall(name_, kObjectPath, name_, "Activate");
    // Blocks for at most 5000 ms; an error reply or a timeout gives false.
    const auto reply = bus_.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void SingleInstance::Activate()
{
    if (onActivate) onActivate();
}
