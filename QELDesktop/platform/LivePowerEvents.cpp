/*
 * Tracks sleep, wake and screen lock over D-Bus and turns them into PowerEvents notifications.
 * Each service name used is watched for owner changes and asked for its current owner, and
 * fromOwner then lets a message through only when its sender is that owner. On the system bus it
 * holds logind's sleep delay lock and follows this process's session for LockedHint; on the
 * session bus it listens to each listed screen saver. A sleep cycle counter keeps a late release
 * from touching a later cycle.
 */
#include "platform/LivePowerEvents.h"

#include "platform/Log.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QVariantMap>
#include <set>
#include <unistd.h>

namespace {

const QString kLogin = QStringLiteral("org.freedesktop.login1");
const QString kLoginPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

struct ScreenSaver {
    QString service, path, interface;
};
// Two entries share a service name at different paths; each name is watched once, and each path is
// subscribed.
const ScreenSaver kScreenSavers[] = {
    {QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver")},
    {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver")},
    {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver")},
};

} // namespace

LivePowerEvents::LivePowerEvents(MainQueue& queue, QDBusConnection system, QDBusConnection session)
    : queue_(queue), system_(std::move(system)), session_(std::move(session))
{
    if (system_.isConnected()) {
        watchName(system_, kLogin);
        system_.connect(kLogin, kLoginPath, kManager, QStringLiteral("PrepareForSleep"), this,
                        SLOT(onPrepareForSleep(QDBusMessage)));
        // The inhibitor and the session watch are taken again whenever logind gets a new owner.
        takeInhibitor();
        watchSession();
    } else {
        Log::line("sensing", "no system bus: sleep and lock are not observed");
    }
    if (session_.isConnected()) {
        std::set<QString> watched;
        for (const auto& saver : kScreenSavers) {
            if (watched.insert(saver.service).second) watchName(session_, saver.service);
            session_.connect(saver.service, saver.path, saver.interface, QStringLiteral("ActiveChanged"), this,
                             SLOT(onScreenSaverActive(QDBusMessage)));
        }
    }
}

LivePowerEvents::~LivePowerEvents() = default;

void LivePowerEvents::watchName(QDBusConnection bus, const QString& name)
{
    auto* watcher = new QDBusServiceWatcher(name, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &LivePowerEvents::onOwnerChanged);
    watchers_.push_back(watcher);
    // Asked without waiting on the bus. Its answer comes before any reply
    // or signal of the owner sent after this call (the bus keeps one queue
    // to us); until then nothing from the name is believed.
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                               QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    call << name;
    auto* asked = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(asked, &QDBusPendingCallWatcher::finished, this, [this, name](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<QString> reply = *w;
        w->deleteLater();
        // An owner change seen meanwhile is the newer word.
        if (!owners_.count(name)) owners_[name] = reply.isValid() ? reply.value() : QString();
    });
}

void LivePowerEvents::onOwnerChanged(const QString& name, const QString&, const QString& newOwner)
{
    // An empty new owner means the name went; fromOwner then refuses its messages until an owner
    // returns.
    owners_[name] = newOwner;
    if (name == kLogin && !newOwner.isEmpty()) {
        // A restarted logind forgets our inhibitor and our session's watch.
        takeInhibitor();
        watchSession();
    }
}

bool LivePowerEvents::fromOwner(const QDBusMessage& message, const QString& name) const
{
    const auto it = owners_.find(name);
    // For a method reply the service is the replier's unique name, so replies are checked the same
    // way as signals.
    return it != owners_.end() && !it->second.isEmpty() && message.service() == it->second;
}

void LivePowerEvents::takeInhibitor()
{
    if (inhibitor_.isValid()) return;
    auto call = QDBusMessage::createMethodCall(kLogin, kLoginPath, kManager, QStringLiteral("Inhibit"));
    // A delay lock on sleep: logind holds sleep back while the returned descriptor stays open,
    // within its own limit.
    call << QStringLiteral("sleep") << QStringLiteral("Zelkor") << QStringLiteral("Pausing the session before sleep")
         << QStringLiteral("delay");
    auto* watcher = new QDBusPendingCallWatcher(system_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        w->deleteLater();
        if (reply.isValid() && fromOwner(reply.reply(), kLogin)) inhibitor_ = reply.value();
    });
}

// Letting go of the descriptor is what gives the lock back.
void LivePowerEvents::releaseInhibitor() { inhibitor_ = QDBusUnixFileDescriptor(); }

void LivePowerEvents::watchSession()
{
    auto call = QDBusMessage::createMethodCall(kLogin, kLoginPath, kManager, QStringLiteral("GetSession"));
    // "auto" asks logind for the session of the calling process.
    call << QStringLiteral("auto");
    auto* watcher = new QDBusPendingCallWatcher(system_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<QDBusObjectPath> reply = *w;
        w->deleteLater();
        if (!reply.isValid() || !fromOwner(reply.reply(), kLogin)) return;
        const QString path = reply.value().path();
        // The same session keeps its subscription; a different one replaces the old one, so only
        // one session's changes arrive.
        if (path == sessionPath_) return;
        if (!sessionPath_.isEmpty()) {
            system_.disconnect(kLogin, sessionPath_, kProperties, QStringLiteral("PropertiesChanged"), this,
                               SLOT(onSessionProperties(QDBusMessage)));
        }
        sessionPath_ = path;
        system_.connect(kLogin, sessionPath_, kProperties, QStringLiteral("PropertiesChanged"), this,
                        SLOT(onSessionProperties(QDBusMessage)));
    });
}

void LivePowerEvents::onPrepareForSleep(const QDBusMessage& message)
{
    // PrepareForSleep carries one boolean: true before sleep, false after wake.
    if (!fromOwner(message, kLogin) || message.arguments().size() != 1) return;
    const bool sleeping = message.arguments().front().toBool();
    if (!sleeping) {
        // On wake the deadline goes and the cycle moves on, so a hold released late does nothing;
        // the lock is taken again for the next sleep.
        sleepDeadline_.cancel();
        ++sleepCycle_;
        takeInhibitor();
        notifyDidWake();
        return;
    }
    // The inhibitor goes when the last observer lets go of its hold or the
    // deadline passes, whichever is first; a later wake makes both moot.
    const auto cycle = ++sleepCycle_;
    // Example: sleep opens cycle 4; the holds are let go after one second and the lock is dropped;
    // the deadline at three seconds finds cycle 4 again and drops an already empty descriptor.
    auto release = lifetime_.guard([this, cycle] {
        if (cycle == sleepCycle_) releaseInhibitor();
    });
    // The hold's deleter posts the release through the queue rather than running it where the last
    // holder lets go.
    SleepHold hold(static_cast<void*>(nullptr), [&queue = queue_, release](void*) { queue.post(release); });
    sleepDeadline_ = queue_.after(kSleepDelay, release);
    notifyWillSleep(hold);
}

void LivePowerEvents::onSessionProperties(const QDBusMessage& message)
{
    // PropertiesChanged carries the interface name and a map of changed values; only the session
    // interface's LockedHint counts.
    if (!fromOwner(message, kLogin) || message.arguments().size() < 2) return;
    if (message.arguments().at(0).toString() != kSession) return;
    const auto changed = qdbus_cast<QVariantMap>(message.arguments().at(1));
    const auto it = changed.find(QStringLiteral("LockedHint"));
    if (it != changed.end()) setLocked(it->toBool());
}

void LivePowerEvents::onScreenSaverActive(const QDBusMessage& message)
{
    bool owned = false;
    // A screen saver's signal counts only when its path is one in the list and its sender owns
    // that entry's service.
    for (const auto& saver : kScreenSavers) owned = owned || (message.path() == saver.path && fromOwner(message, saver.service));
    if (!owned || message.arguments().size() != 1) return;
    setLocked(message.arguments().front().toBool());
}

void LivePowerEvents::setLocked(bool locked)
{
    if (locked_ == locked) return; // the session and the screen saver both tell
    // locked_ starts empty, so the first report always notifies.
    locked_ = locked;
    if (locked) notifyLocked();
    else notifyUnlocked();
}
