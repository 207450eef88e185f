#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// The smallest tray a desktop panel offers over D-Bus: it owns the
// StatusNotifierWatcher name, says a host is there, and keeps the services
// of the items that register, so a test can read an item's properties and
// menu as a panel would.
class TestStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    // Claims the name on `bus`; check claimed().
    explicit TestStatusNotifierWatcher(QDBusConnection bus);
    ~TestStatusNotifierWatcher() override;

    bool claimed() const { return claimed_; }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return items_; }

public slots:
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString& service);

private:
    QDBusConnection bus_;
    bool claimed_ = false;
    QStringList items_;
};
