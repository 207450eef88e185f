/*
 * Reports screens, the pointer and the top bar's height from Qt in coordinates flipped against the
 * primary screen's frame, and fires changed_ whenever a screen is added, removed or made primary,
 * or changes its geometry or available geometry. When a strut reader is given, each screen's
 * visible top and the bar height come from TopBands::of over those struts instead of Qt's
 * available geometry.
 */
#include "platform/LiveScreenInfo.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Bar height used when there is no primary screen, or when no panel or strut is found on it.
constexpr double kDefaultBarHeight = 24;

ScreenRect rectOf(const QRect& r)
{
    return {double(r.x()), double(r.y()), double(r.width()), double(r.height())};
}

} // namespace

LiveScreenInfo::LiveScreenInfo(TopStrutReader topStruts) : topStruts_(std::move(topStruts))
{
    auto* app = qGuiApp;
    // Screens present now are watched here; screens added later are watched in the screenAdded
    // handler before it notifies, so their own geometry changes are heard too.
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        changed_.notify();
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen*) { changed_.notify(); });
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this](QScreen*) { changed_.notify(); });
}

void LiveScreenInfo::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, [this](const QRect&) { changed_.notify(); });
    connect(screen, &QScreen::availableGeometryChanged, this, [this](const QRect&) { changed_.notify(); });
}

std::vector<BarGeometry::Screen> LiveScreenInfo::screens() const
{
    std::vector<BarGeometry::Screen> result;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) return result;
    const ScreenRect primaryRect = rectOf(primary->geometry());
    // The struts are read once per call and shared by every screen's band.
    const auto struts = topStruts_ ? topStruts_() : std::vector<TopStrut>{};
    auto add = [&](QScreen* screen) {
        const ScreenRect frame = rectOf(screen->geometry());
        // Clipping to the screen's own geometry keeps the visible rect on this monitor even when
        // the available geometry spans more than one.
        ScreenRect visible = rectOf(screen->availableGeometry().intersected(screen->geometry()));
        if (topStruts_) {
            const TopBand band = TopBands::of(frame, struts);
            // In Qt's top-left coordinates, a band with top 0 and height 28 gives a visible top of
            // 28, and the height becomes maxY minus 28 so the bottom edge stays put; without a
            // panel the top is the frame's own top.
            const double top = band.panel ? band.top + band.height : frame.y;
            visible = {visible.x, top, visible.width, visible.maxY() - top};
        }
        result.push_back({screen->name().toStdString(), frame.flipped(primaryRect), visible.flipped(primaryRect), 0, std::nullopt});
    };
    // The primary is added first, so a non-empty result always starts with it.
    add(primary);
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) add(screen);
    }
    return result;
}

ScreenPoint LiveScreenInfo::pointer() const
{
    QScreen* primary = QGuiApplication::primaryScreen();
    const QPoint at = QCursor::pos();
    const ScreenPoint point{double(at.x()), double(at.y())};
    // Without a primary screen the pointer comes back unflipped, in Qt's coordinates.
    return primary == nullptr ? point : point.flipped(rectOf(primary->geometry()));
}

double LiveScreenInfo::menuBarHeight() const
{
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) return kDefaultBarHeight;
    if (topStruts_) {
        const TopBand band = TopBands::of(rectOf(primary->geometry()), topStruts_());
        return band.panel ? band.height : kDefaultBarHeight;
    }
    // Without a reader the height is the gap between the available and full tops, e.g. 32 minus 0
    // gives 32; a gap of zero or less gives the default.
    const int strut = primary->availableGeometry().top() - primary->geometry().top();
    return strut > 0 ? double(strut) : kDefaultBarHeight;
}
