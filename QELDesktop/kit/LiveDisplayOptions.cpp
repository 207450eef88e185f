/*
 * Keeps five display options in step with the desktop's settings portal. At construction, and
 * again whenever the portal's name is registered on the bus, every listed setting is read
 * asynchronously. The portal's `SettingChanged` signal is also followed. Each reply or signal goes
 * through `apply`, which maps one group and key to one bool field and reports whether that field
 * flipped; only then is `announceChange` called. The `Listener` QObject holds the bus connection,
 * the service watcher and the pending calls, and it reaches back into the options through
 * `owner_`.
 */
#include "kit/LiveDisplayOptions.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QObject>
#include <array>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

struct Setting {
    const char* group;
    const char* key;
};

// Each entry is read one by one by `readAll`; `apply` needs a branch for the same group and key,
// or its value is read and then ignored.
constexpr std::array<Setting, 5> kSettings{{
    {"org.freedesktop.appearance", "color-scheme"},
    {"org.freedesktop.appearance", "contrast"},
    {"org.gnome.desktop.a11y.interface", "high-contrast"},
    {"org.gnome.desktop.interface", "enable-animations"},
    {"org.kde.kdeglobals.KDE", "AnimationDurationFactor"},
}};

// Older portals wrap the value of Read in a second variant; unwrap all.
QVariant unwrapped(QVariant value)
{
    // The exact type check repeats, so a value wrapped in any number of `QDBusVariant` layers
    // comes out plain, and a plain value returns at once.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

} // namespace

// Receives the portal's replies and change signals on the main thread; it
// is owned by the options, so nothing arrives once they are gone.
class LiveDisplayOptions::Listener final : public QObject {
    Q_OBJECT
public:
    explicit Listener(LiveDisplayOptions& owner)
        : owner_(owner)
        , watcher_(kPortalService, owner.bus_, QDBusServiceWatcher::WatchForRegistration)
    {
        // The bus routes only signals sent by the current owner of the
        // portal's name, so another client cannot forge a change.
        owner_.bus_.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                            SLOT(settingChanged(QDBusMessage)));
        // A portal that appears after construction, or comes back, gets every setting read again,
        // since earlier reads would have ended in errors.
        connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] { owner_.readAll(); });
    }

    void read(const Setting& setting)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
        call << QString::fromLatin1(setting.group) << QString::fromLatin1(setting.key);
        // The watcher is a child of the listener, so a call still pending when the options are
        // destroyed is deleted with them and its reply handler never runs.
        auto* pending = new QDBusPendingCallWatcher(owner_.bus_.asyncCall(call), this);
        const QString group = QString::fromLatin1(setting.group);
        const QString key = QString::fromLatin1(setting.key);
        connect(pending, &QDBusPendingCallWatcher::finished, this, [this, group, key](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            // The reply's `QDBusVariant` is opened once here; `apply` then strips any further
            // layers.
            QDBusPendingReply<QDBusVariant> reply = *done;
            if (reply.isError()) return; // no portal, or no such setting: it stays off
            if (owner_.apply(group, key, reply.value().variant())) owner_.announceChange();
        });
    }

private slots:
    void settingChanged(const QDBusMessage& message)
    {
        const auto args = message.arguments();
        // `SettingChanged` carries group, key and value; a message of any other shape is ignored.
        if (args.size() != 3) return;
        if (owner_.apply(args[0].toString(), args[1].toString(), args[2])) owner_.announceChange();
    }

private:
    LiveDisplayOptions& owner_;
    QDBusServiceWatcher watcher_;
};

LiveDisplayOptions::LiveDisplayOptions(QDBusConnection bus)
    : bus_(std::move(bus))
    , listener_(std::make_unique<Listener>(*this))
{
    // Without a connection, nothing is read and every option stays off.
    if (bus_.isConnected()) readAll();
}

LiveDisplayOptions::~LiveDisplayOptions() = default;

void LiveDisplayOptions::readAll()
{
    for (const auto& setting : kSettings) listener_->read(setting);
}

bool LiveDisplayOptions::apply(const QString& group, const QString& key, const QVariant& raw)
{
    const QVariant value = unwrapped(raw);
    // Answers true only when the stored value actually changes, so a repeated reading of the same
    // value announces nothing.
    auto update = [](bool& field, bool on) {
        if (field == on) return false;
        field = on;
        return true;
    };
    bool ok = false;
    if (group == QLatin1String("org.freedesktop.appearance")) {
        const uint number = value.toUInt(&ok);
        // Only the number 1 sets the option; any other number, or a value that is not a number,
        // clears it.
        if (key == QLatin1String("color-scheme")) return update(dark_, ok && number == 1);
        if (key == QLatin1String("contrast")) return update(portalContrast_, ok && number == 1);
    } else if (group == QLatin1String("org.gnome.desktop.a11y.interface") && key == QLatin1String("high-contrast")) {
        return update(gnomeHighContrast_, value.toBool());
    } else if (group == QLatin1String("org.gnome.desktop.interface") && key == QLatin1String("enable-animations")) {
        // Only a real boolean `false` turns animations off; a missing or non-boolean value leaves
        // them on.
        return update(gnomeAnimationsOff_, value.typeId() == QMetaType::Bool && !value.toBool());
    } else if (group == QLatin1String("org.kde.kdeglobals.KDE") && key == QLatin1String("AnimationDurationFactor")) {
        const double factor = value.toDouble(&ok);
        // Only a factor of exactly 0 counts as off; for example, 0.5 still leaves animations on.
        return update(kdeAnimationsOff_, ok && factor == 0);
    }
    return false;
}

#include "LiveDisplayOptions.moc"
