#pragma once

#include "commitments/NotificationSchedule.h"
#include "platform/NotificationCenter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

// The desktop's notification server (org.freedesktop.Notifications on the
// session bus). A server only shows things now, so requests with a trigger
// wait in our own NotificationSchedule and are shown at their minute.
//
// Permission: there is no prompt; the server answering GetServerInformation
// is the grant. Nothing is shown over a window of ours: a notice that comes
// due while one is active waits (the newest per id) until the owner says
// our windows left the front, and counts as pending meanwhile. Bodies
// are escaped where the server reads markup in them. Signals count only from
// the current owner of the server's name and for ids it gave us, and the
// response names our own id for that server id, never text the peer sent.
// A new owner of the name makes the ids of the old one meaningless, so they
// are forgotten. Main thread; destruction drops every reply in flight.
class LiveNotificationCenter final : public QObject, public NotificationCenter {
    Q_OBJECT
public:
    using WindowActive = std::function<bool()>;

    LiveNotificationCenter(MainQueue& queue, const Clock& clock, PowerEvents& power, QDBusConnection session,
                           std::filesystem::path file, WindowActive ourWindowActive);
    ~LiveNotificationCenter() override;

    bool usable() const override;
    void authorization(std::function<void(Authorization)> completion) override;
    void requestAuthorization(std::function<void(bool)> completion) override;
    void setCategories(std::vector<NotificationCategory> categories) override;
    void add(NotificationRequest request) override;
    void removePending(const std::vector<std::string>& ids) override;
    void removeDelivered(const std::vector<std::string>& ids) override;
    void pendingIds(std::function<void(std::vector<std::string>)> completion) override;
    void deliveredIds(std::function<void(std::vector<std::string>)> completion) override;

    // Our windows are no longer active: the notices held back for them are shown.
    void ourWindowsLeftFront();

    // "&", "<" and ">" as entities, for servers that read markup in bodies.
    static QString escapeMarkup(const QString& text);

private slots:
    void onActionInvoked(const QDBusMessage& message);
    void onClosed(const QDBusMessage& message);
    void onActivationToken(const QDBusMessage& message);
    void onOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    void show(const NotificationRequest& request);
    void notify(const NotificationRequest& request, const QStringList& capabilities, std::uint64_t attempt);
    void close(std::uint32_t serverId);
    // Whether `attempt` is still the latest showing of `id`, not cancelled.
    bool current(const std::string& id, std::uint64_t attempt) const;
    QStringList actionsFor(const NotificationRequest& request) const;
    // A signal from the name's owner, with a server id and one text.
    bool fromOwner(const QDBusMessage& message) const;
    // A reply: the owner may have just been started by the call itself.
    bool replyFromOwner(const QDBusMessage& reply);
    void readOwner();

    QDBusConnection session_;
    WindowActive ourWindowActive_;
    QString owner_; // unique name of the server's owner, empty when none
    QString busId_;
    std::vector<NotificationCategory> categories_;
    std::map<std::uint32_t, std::string> tokens_; // by server id, until the action that follows
    // Showings on their way to the server, by id: a cancel or a newer
    // showing makes a late reply stale.
    std::map<std::string, std::uint64_t> showing_;
    std::uint64_t attempts_ = 0;
    std::map<std::string, NotificationRequest> held_; // came due over our own window, by id
    // While notices are held, looks again each second: the signal that our
    // windows left the front can come before the notice it would release.
    MainQueue& queue_;
    TimerHandle heldCheck_;
    NotificationSchedule schedule_;
};
