#pragma once

#include "kit/DisplayOptions.h"

#include <QDBusConnection>
#include <memory>

// The desktop's display options from the settings portal
// (org.freedesktop.portal.Settings): the colour scheme and contrast of
// org.freedesktop.appearance, GNOME's high-contrast and animation switches
// and KDE's animation speed. Everything reads as off until the portal has
// answered, and stays off where no portal runs. Main thread; the portal's
// change signal is accepted only from the portal's own bus name, and
// `onChanged` fires after a setting changed.
class LiveDisplayOptions final : public DisplayOptions {
public:
    explicit LiveDisplayOptions(QDBusConnection bus = QDBusConnection::sessionBus());
    ~LiveDisplayOptions() override;

    bool prefersDark() const override { return dark_; }
    bool increaseContrast() const override { return portalContrast_ || gnomeHighContrast_; }
    bool reduceMotion() const override { return gnomeAnimationsOff_ || kdeAnimationsOff_; }
    bool reduceTransparency() const override { return false; }

private:
    class Listener;
    friend class Listener;

    void readAll();
    // Applies one setting's value; answers whether any option changed.
    bool apply(const QString& group, const QString& key, const QVariant& value);

    QDBusConnection bus_;
    bool dark_ = false;
    bool portalContrast_ = false;
    bool gnomeHighContrast_ = false;
    bool gnomeAnimationsOff_ = false;
    bool kdeAnimationsOff_ = false;
    std::unique_ptr<Listener> listener_; // last: its replies and signals reach the fields above
};
