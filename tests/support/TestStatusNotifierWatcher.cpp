/*
 * Exports itself at the watcher path with all slots and properties, then takes the watcher service
 * name; claimed_ is true only if every step succeeded, and only then does the destructor undo
 * them. Item registrations are kept once each in arrival order; host registrations are ignored.
 */
#include "TestStatusNotifierWatcher.h"

namespace {
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
} // namespace

TestStatusNotifierWatcher::TestStatusNotifierWatcher(QDBusConnection bus) : bus_(std::move(bus))
{
    claimed_ = bus_.isConnected() && bus_.registerObject(kWatcherPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) &&
               bus_.registerService(kWatcherService);
}

TestStatusNotifierWatcher::~TestStatusNotifierWatcher()
{
    if (!claimed_) return;
    bus_.unregisterService(kWatcherService);
    bus_.unregisterObject(kWatcherPath);
}

void TestStatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service)
{
    if (!items_.contains(service)) items_.push_back(service);
}

void TestStatusNotifierWatcher::RegisterStatusNotifierHost(const QString&) {}
