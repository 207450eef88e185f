#pragma once

#include "platform/ScreenInfo.h"

#include <QObject>

class QScreen;

// Screens from QGuiApplication, converted to bottom-left-origin coordinates
// against the primary screen. There is no notch on these screens, and the
// bar at the top is the top panel's strut when it has one, else 24 points.
class LiveScreenInfo final : public QObject, public ScreenInfo {
public:
    LiveScreenInfo();

    std::vector<BarGeometry::Screen> screens() const override;
    ScreenPoint pointer() const override;
    double menuBarHeight() const override;
    Signal<>& changed() override { return changed_; }

private:
    void watch(QScreen* screen);

    Signal<> changed_;
};
