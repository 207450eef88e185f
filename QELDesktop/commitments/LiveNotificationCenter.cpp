/*
 * Shows notifications through the freedesktop notification server on the session bus, and hands
 * requests with a trigger to a NotificationSchedule that calls show() back at their minute. A
 * showing runs show, then an async GetCapabilities, then notify, then an async Notify. showing_
 * gives each step an attempt number, so a cancel or a newer showing turns a late reply into a
 * close rather than a record. Shown notices are recorded in the schedule with the owner's unique
 * name and the bus id. Signals and removals are matched against that pair. owner_ follows owner
 * changes, and tokens_ carries an activation token from its signal to the action that follows.
 */
#include "commitments/LiveNotificationCenter.h"

#include "platform/AppFolders.h"
#include "platform/Log.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QVariantMap>
#include <algorithm>
#include <utility>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The label some servers show for a click on the notification itself.
const QString kDefaultLabel = QStringLiteral("Open Zelkor");

// Addressed to the well-known name, so the bus routes it to whoever owns that name when the call
// is sent.
QDBusMessage serverCall(const char* method) { return QDBusMessage::createMethodCall(kService, kPath, kInterface, QString::fromLatin1(method)); }

// A server id and one text: the shape of all three signals we read.
bool idAndText(const QDBusMessage& message)
{
    // ActionInvoked and ActivationToken both pass this shape. onClosed checks only the id, because
    // its second argument is not text.
    const auto args = message.arguments();
    return args.size() == 2 && args[0].metaType() == QMetaType::fromType<uint>() && args[1].metaType() == QMetaType::fromType<QString>();
}

} // namespace

LiveNotificationCenter::LiveNotificationCenter(MainQueue& queue, const Clock& clock, PowerEvents& power,
                                               QDBusConnection session, std::filesystem::path file,
                                               WindowActive ourWindowActive)
    : session_(std::move(session))
    , ourWindowActive_(std::move(ourWindowActive))
    , queue_(queue)
    , schedule_(queue, clock, power, std::move(file), [this](const NotificationRequest& request) { show(request); })
{
    if (!session_.isConnected()) {
        Log::line("notifications", "no session bus: notifications are not shown");
        // With no bus, every shown record that names a server or bus is dropped, since none of
        // them can be closed or answered.
        schedule_.keepShownOnlyFrom({}, {});
        return;
    }
    // Parented to this centre, so it lives as long as the centre does; owner changes arrive in
    // onOwnerChanged.
    auto* watcher = new QDBusServiceWatcher(kService, session_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &LiveNotificationCenter::onOwnerChanged);
    // Read before the filter below, so keepShownOnlyFrom compares against the present owner.
    readOwner();
    const QDBusReply<QString> busId = session_.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetId")));
    // The bus id tells one login's bus from another's. When GetId fails it stays empty, and then
    // only records with an empty bus survive the filter.
    busId_ = busId.isValid() ? busId.value() : QString();
    // What another server or another login showed cannot be closed or answered.
    schedule_.keepShownOnlyFrom(owner_.toStdString(), busId_.toStdString());

    // Matched by path and interface from the well-known name. The sender is checked against owner_
    // later, in fromOwner and onClosed.
    session_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(QDBusMessage)));
    session_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(QDBusMessage)));
    session_.connect(kService, kPath, kInterface, QStringLiteral("ActivationToken"), this, SLOT(onActivationToken(QDBusMessage)));
}

LiveNotificationCenter::~LiveNotificationCenter() = default;

bool LiveNotificationCenter::usable() const { return session_.isConnected(); }

void LiveNotificationCenter::readOwner()
{
    // With no owner, or no bus interface, the reply is invalid and owner_ becomes empty, which
    // makes fromOwner reject every signal.
    const auto owner = session_.interface() ? session_.interface()->serviceOwner(kService) : QDBusReply<QString>();
    owner_ = owner.isValid() ? owner.value() : QString();
}

bool LiveNotificationCenter::fromOwner(const QDBusMessage& message) const
{
    return !owner_.isEmpty() && message.service() == owner_ && idAndText(message);
}

bool LiveNotificationCenter::replyFromOwner(const QDBusMessage& reply)
{
    // An error reply, or one whose sender has no name, never counts as the owner's answer.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.service().isEmpty()) return false;
    // The call may have started a server that owner_ does not know yet, so the owner is read once
    // more before comparing.
    if (reply.service() != owner_) readOwner();
    return reply.service() == owner_;
}

void LiveNotificationCenter::onOwnerChanged(const QString&, const QString&, const QString& newOwner)
{
    // newOwner is empty when the server goes away. Tokens and shown records of the old owner are
    // dropped because its server ids no longer mean anything.
    owner_ = newOwner;
    tokens_.clear();
    schedule_.keepShownOnlyFrom(owner_.toStdString(), busId_.toStdString());
}

void LiveNotificationCenter::authorization(std::function<void(Authorization)> completion)
{
    // Without a bus the answer comes at once, synchronously; otherwise it comes later, from the
    // watcher.
    if (!session_.isConnected()) {
        completion(Authorization::denied);
        return;
    }
    // No server answers with an error at once: the name has no owner.
    auto* watcher = new QDBusPendingCallWatcher(session_.asyncCall(serverCall("GetServerInformation")), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, completion = std::move(completion)](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // Only a normal reply from the current owner grants; an error such as no owner and nothing
        // to start gives denied.
        completion(replyFromOwner(w->reply()) ? Authorization::authorized : Authorization::denied);
    });
}

void LiveNotificationCenter::requestAuthorization(std::function<void(bool)> completion)
{
    // No prompt exists, so a request is just the same check mapped to a bool.
    authorization([completion = std::move(completion)](Authorization status) { completion(status == Authorization::authorized); });
}

// Read by actionsFor when Notify is built, so a new list applies only to later showings.
void LiveNotificationCenter::setCategories(std::vector<NotificationCategory> categories) { categories_ = std::move(categories); }

void LiveNotificationCenter::add(NotificationRequest request)
{
    // A triggered request waits in the schedule, which later delivers it to show() with the
    // trigger cleared.
    if (request.trigger) {
        schedule_.add(request);
        return;
    }
    show(request);
}

void LiveNotificationCenter::removePending(const std::vector<std::string>& ids)
{
    // Held notices are reported as pending, so removing pending ids must drop them too.
    for (const auto& id : ids) held_.erase(id);
    schedule_.removePending(ids);
}

void LiveNotificationCenter::removeDelivered(const std::vector<std::string>& ids)
{
    for (const auto& id : ids) {
        held_.erase(id);
        // With its entry gone, current() is false for the attempt in flight, and its reply closes
        // what it got.
        showing_.erase(id); // one on its way is closed when its reply comes
        const auto* shown = schedule_.shown(id);
        if (!shown) continue;
        tokens_.erase(shown->serverId);
        // Only the current owner's server ids can be closed; records of another server are just
        // forgotten below.
        if (QString::fromStdString(shown->server) == owner_) close(shown->serverId);
    }
    schedule_.forgetShown(ids);
}

void LiveNotificationCenter::close(std::uint32_t serverId)
{
    if (!session_.isConnected()) return;
    auto call = serverCall("CloseNotification");
    call << uint(serverId);
    session_.asyncCall(call);
}

bool LiveNotificationCenter::current(const std::string& id, std::uint64_t attempt) const
{
    const auto it = showing_.find(id);
    return it != showing_.end() && it->second == attempt;
}

void LiveNotificationCenter::pendingIds(std::function<void(std::vector<std::string>)> completion)
{
    // An id can be both held and scheduled again, so held ids are added only when missing.
    auto ids = schedule_.pendingIds();
    for (const auto& [id, request] : held_) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    completion(ids);
}

void LiveNotificationCenter::deliveredIds(std::function<void(std::vector<std::string>)> completion)
{
    auto ids = schedule_.shownIds();
    // Showings in flight count as delivered; an id already recorded from an earlier showing is not
    // listed twice.
    for (const auto& [id, attempt] : showing_) {
        if (!schedule_.shown(id)) ids.push_back(id);
    }
    completion(ids);
}

QString LiveNotificationCenter::escapeMarkup(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Example: "a<b & c" becomes "a&lt;b &amp; c"; every other character is copied unchanged.
    for (const QChar c : text) {
        if (c == u'&') out += QStringLiteral("&amp;");
        else if (c == u'<') out += QStringLiteral("&lt;");
        else if (c == u'>') out += QStringLiteral("&gt;");
        else out += c;
    }
    return out;
}

void LiveNotificationCenter::show(const NotificationRequest& request)
{
    if (!session_.isConnected()) return;
    if (ourWindowActive_ && ourWindowActive_()) {
        // No notification over our own window; it waits for the window to leave the front.
        Log::line("notifications", request.id + " waits: a window of ours is active");
        // insert_or_assign keeps only the newest request per id. The one-second check is started
        // only when none is running.
        held_.insert_or_assign(request.id, request);
        if (!heldCheck_.pending()) heldCheck_ = queue_.every(Seconds{1.0}, [this] { ourWindowsLeftFront(); });
        return;
    }
    // A request shown now must not also be released later from held_.
    held_.erase(request.id);
    // Each showing gets a new number, and it overwrites any earlier one for the same id. Example:
    // A is shown as attempt 1, then shown again as attempt 2; the reply for attempt 1 then finds
    // current() false and stops.
    const auto attempt = showing_[request.id] = ++attempts_;
    // Asked each time: a server can be replaced while we run.
    auto* watcher = new QDBusPendingCallWatcher(session_.asyncCall(serverCall("GetCapabilities")), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, request, attempt](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (!current(request.id, attempt)) return; // cancelled or shown again meanwhile
        const QDBusPendingReply<QStringList> reply = *w;
        // If the capabilities call fails, the list is empty: the body is not escaped and no
        // actions are sent.
        notify(request, reply.isValid() ? reply.value() : QStringList(), attempt);
    });
}

void LiveNotificationCenter::ourWindowsLeftFront()
{
    // With nothing held, the per-second check stops itself.
    if (held_.empty()) return heldCheck_.cancel();
    // Still in front: the check runs again in a second.
    if (ourWindowActive_ && ourWindowActive_()) return;
    heldCheck_.cancel();
    // Taken first: showing one may hold it back again.
    auto held = std::exchange(held_, {});
    // show() may hold a request again and insert it into held_, which is why the map was emptied
    // before this loop.
    for (const auto& [id, request] : held) show(request);
}

QStringList LiveNotificationCenter::actionsFor(const NotificationRequest& request) const
{
    // The list alternates action id and label. The default action always comes first, then each
    // action of every category whose id matches.
    QStringList actions{NotificationCenter::kDefaultAction, kDefaultLabel};
    if (!request.category) return actions;
    for (const auto& category : categories_) {
        if (category.id != *request.category) continue;
        for (const auto& action : category.actions) {
            actions << QString::fromStdString(action.id) << QString::fromStdString(action.title);
        }
    }
    return actions;
}

void LiveNotificationCenter::notify(const NotificationRequest& request, const QStringList& capabilities,
                                    std::uint64_t attempt)
{
    const auto* previous = schedule_.shown(request.id);
    // Replaces the earlier notice only when the same owner showed it; 0 asks the server for a new
    // one.
    const uint replaces = previous && QString::fromStdString(previous->server) == owner_ ? previous->serverId : 0;
    QString body = QString::fromStdString(request.body);
    if (capabilities.contains(QStringLiteral("body-markup"))) body = escapeMarkup(body);
    const QStringList actions = capabilities.contains(QStringLiteral("actions")) ? actionsFor(request) : QStringList();
    // The desktop-entry hint names the application by its app id.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QString::fromLatin1(AppFolders::kAppId)}};

    auto call = serverCall("Notify");
    // Notify's arguments in order: app name, id to replace, an empty icon, summary, body, actions,
    // hints, and an expiry of -1 for the server's default.
    call << QStringLiteral("Zelkor") << replaces << QString() << QString::fromStdString(request.title) << body << actions
         << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(session_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id = request.id, attempt](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        // A showing counts only with a valid, nonzero id in a reply from the current owner.
        const bool shown = reply.isValid() && replyFromOwner(reply.reply()) && reply.value() != 0;
        if (!current(id, attempt)) {
            // Cancelled on its way, or shown again as another notification.
            if (shown) close(reply.value());
            return;
        }
        // Erased only after the staleness check, since that check reads this entry.
        showing_.erase(id);
        if (!shown) {
            Log::line("notifications", id + " could not be shown");
            return;
        }
        // Recorded with owner and bus so that later signals, removals and the startup filter can
        // match it.
        schedule_.setShown({id, reply.value(), owner_.toStdString(), busId_.toStdString()});
    });
}

void LiveNotificationCenter::onActionInvoked(const QDBusMessage& message)
{
    // The response names our own id from the record; only the action key comes from the peer's
    // text.
    if (!fromOwner(message)) return;
    const uint serverId = message.arguments()[0].toUInt();
    const auto* shown = schedule_.shownByServerId(owner_.toStdString(), serverId);
    if (!shown) return; // not one of ours
    NotificationResponse response{shown->id, message.arguments()[1].toString().toStdString(), {}};
    if (auto it = tokens_.find(serverId); it != tokens_.end()) {
        // A token is used once: it goes with the first action that follows and is then erased.
        response.activationToken = std::move(it->second);
        tokens_.erase(it);
    }
    notifyResponse(response);
}

void LiveNotificationCenter::onActivationToken(const QDBusMessage& message)
{
    if (!fromOwner(message)) return;
    const uint serverId = message.arguments()[0].toUInt();
    // Tokens are kept only for server ids recorded as ours.
    if (!schedule_.shownByServerId(owner_.toStdString(), serverId)) return;
    tokens_[serverId] = message.arguments()[1].toString().toStdString();
}

void LiveNotificationCenter::onClosed(const QDBusMessage& message)
{
    const auto args = message.arguments();
    if (owner_.isEmpty() || message.service() != owner_ || args.size() != 2 || args[0].metaType() != QMetaType::fromType<uint>()) {
        return;
    }
    const uint serverId = args[0].toUInt();
    tokens_.erase(serverId);
    // A notice the server closed is no longer delivered, so its record is forgotten.
    schedule_.forgetShown(owner_.toStdString(), serverId);
}
