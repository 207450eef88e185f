#pragma once

#include "platform/ScreenInfo.h"
#include "platform/TopBand.h"

#include <QObject>

#include <functional>

class QScreen;

// Screens from QGuiApplication, converted to bottom-left-origin coordinates
// against the primary screen. There is no notch on these screens. The top
// of each visible frame is the bottom of that screen's top panel, read from
// `topStruts` (Qt's available geometry is often one work area for all
// monitors), else the screen's top; the bar at the top is that panel, else
// 24 points. A changed work area is a change.
class LiveScreenInfo final : public QObject, public ScreenInfo {
public:
    using TopStrutReader = std::function<std::vector<TopStrut>()>;

    explicit LiveScreenInfo(TopStrutReader topStruts = nullptr);

    std::vector<BarGeometry::Screen> screens() const override;
    ScreenPoint pointer() const override;
    double menuBarHeight() const override;
    Signal<>& changed() override { return changed_; }

private:
    void watch(QScreen* screen);

    TopStrutReader topStruts_;
    Signal<> changed_;
};
