/*
 * Works out how much free width the menu bar leaves on each side of a screen's notch, or of its
 * centre line when it has none. It keeps the menu and status-item frames that sit in this screen's
 * top band and drops any hidden wholly behind the notch. The left room runs from the right edge of
 * the last obstacle left of the middle to the notch's left edge. The right room runs from the
 * notch's right edge to the first obstacle right of the middle.
 */
#include "flip_timer/MenuBarReading.h"

#include <algorithm>

namespace {
constexpr double kReadingNotchMin = 40;
} // namespace

FlipFit::Room MenuBarReading::room(const BarGeometry::Screen& screen, double primaryTop) const
{
    const ScreenRect& frame = screen.frame;
    double notch = 0;
    if (screen.safeTop > 0) {
        // A screen with a top safe inset but a notch of unknown width, or one no wider than the
        // minimum, gets a default-built Room, so neither side is measured.
        if (!screen.notchWidth || *screen.notchWidth <= kReadingNotchMin) return {};
        notch = *screen.notchWidth;
    }
    const double h = FlipFit::barHeight(screen);
    // Turns the screens' y-up top into the frames' y-down space: with primaryTop 1080 and this
    // screen's maxY 1080, the band starts at 0.
    const double top = primaryTop - frame.maxY();
    auto inBand = [&](const ScreenRect& r) {
        // The 1-point slack keeps a frame whose middle sits exactly on the band's edge; the x test
        // needs the frame to overlap this screen.
        return r.width > 0 && r.midY() >= top - 1 && r.midY() <= top + h + 1 && r.maxX() > frame.x && r.x < frame.maxX();
    };
    const double mid = frame.midX();
    // With no notch both edges fall on the centre line, so each room runs to the middle.
    const double notchLeft = mid - notch / 2;
    const double notchRight = mid + notch / 2;

    std::vector<ScreenRect> obstacles;
    bool menusInBand = false;
    bool itemsInBand = false;
    auto collect = [&](const std::optional<std::vector<ScreenRect>>& half, bool& seen) {
        if (!half) return;
        for (const auto& r : *half) {
            if (!inBand(r)) continue;
            seen = true;
            // Hidden behind the notch, it takes no room.
            if (notch > 0 && r.x >= notchLeft && r.maxX() <= notchRight) continue;
            obstacles.push_back(r);
        }
    };
    collect(menus, menusInBand);
    collect(items, itemsInBand);

    FlipFit::Room room;
    if (menusInBand) {
        double edge = frame.x;
        for (const auto& r : obstacles)
            if (r.midX() < mid) edge = std::max(edge, r.maxX());
        // Status items left of the middle also push this edge: frame.x 0, notchLeft 660 and a last
        // obstacle ending at 400 give 260.
        room.left = std::max(notchLeft - edge, 0.0);
    }
    if (itemsInBand) {
        double edge = frame.maxX();
        for (const auto& r : obstacles)
            if (r.midX() >= mid) edge = std::min(edge, r.x);
        room.right = std::max(edge - notchRight, 0.0);
    }
    return room;
}
