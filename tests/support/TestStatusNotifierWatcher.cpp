#include "TestStatusNotifierWatcher.h"

namespace {
const QString kService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kPath = QStringLiteral("/StatusNotifierWatcher");
} // namespace

TestStatusNotifierWatcher::TestStatusNotifierWatcher(QDBusConnection bus) : bus_(std::move(bus))
{
    claimed_ = bus_.isConnected() && bus_.registerObject(kPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) &&
               bus_.registerService(kService);
}

TestStatusNotifierWatcher::~TestStatusNotifierWatcher()
{
    if (!claimed_) return;
    bus_.unregisterService(kService);
    bus_.unregisterObject(kPath);
}

void TestStatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service)
{
    if (!items_.contains(service)) items_.push_back(service);
}

void TestStatusNotifierWatcher::RegisterStatusNotifierHost(const QString&) {}
