#pragma once

#include "platform/MainQueue.h"
#include "platform/PowerEvents.h"
#include "platform/WeakGuard.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <map>

class QDBusServiceWatcher;

// Sleep and wake from logind's PrepareForSleep, screen lock from the
// session's LockedHint and the desktops' screen savers. While running it
// holds logind's delay inhibitor, so that sleep waits (a few seconds at
// most) until every observer has let go of the hold it was handed. A
// signal counts only when it comes from the current owner of its service's
// name. Main thread; destruction releases the inhibitor.
class LivePowerEvents final : public QObject, public PowerEvents {
    Q_OBJECT
public:
    // The longest sleep waits for observers.
    static constexpr Seconds kSleepDelay{3.0};

    LivePowerEvents(MainQueue& queue, QDBusConnection system, QDBusConnection session);
    ~LivePowerEvents() override;

private slots:
    void onPrepareForSleep(const QDBusMessage& message);
    void onSessionProperties(const QDBusMessage& message);
    void onScreenSaverActive(const QDBusMessage& message);
    void onOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    void takeInhibitor();
    void releaseInhibitor();
    void watchSession();
    void watchName(QDBusConnection bus, const QString& name);
    bool fromOwner(const QDBusMessage& message, const QString& name) const;
    void setLocked(bool locked);

    MainQueue& queue_;
    QDBusConnection system_;
    QDBusConnection session_;
    std::map<QString, QString> owners_; // well-known name -> unique owner
    std::vector<QDBusServiceWatcher*> watchers_;
    QDBusUnixFileDescriptor inhibitor_;
    std::uint64_t sleepCycle_ = 0;
    TimerHandle sleepDeadline_; // a member: destroying this object cancels it
    std::optional<bool> locked_;
    QString sessionPath_;
    LifetimeToken lifetime_;
};
