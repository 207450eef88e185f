/*
 * Places each screen's top band on X11 and marks its two ends with 1-point frames for the front
 * application's menus and this program's status items. Screens arrive on the main thread and are
 * read here under the mutex; without a connection no bands are found and menu reads are blocked.
 */
#include "platform/LiveMenuBarAX.h"

#include "platform/X11Desktop.h"
#include "platform/X11TopStruts.h"

#include <algorithm>

LiveMenuBarAX::LiveMenuBarAX(ScreenInfo& screens, std::int32_t ownPid)
    : ownPid_(ownPid), desktop_(X11Desktop::connect()), screens_(screens.screens())
{
    if (desktop_) struts_ = std::make_unique<X11TopStruts>(*desktop_);
    screensChanged_ = screens.changed().subscribe([this, &screens] {
        auto now = screens.screens();
        std::lock_guard lock(mutex_);
        screens_ = std::move(now);
    });
}

LiveMenuBarAX::~LiveMenuBarAX() = default;

bool LiveMenuBarAX::trusted() const { return desktop_ && desktop_->hasWindowManager(); }

std::optional<std::int32_t> LiveMenuBarAX::frontmost() const
{
    if (!desktop_) return std::nullopt;
    // With no active window, or no pid claimed for it, this program counts as in front.
    if (const auto active = desktop_->activeWindow())
        if (const auto pid = struts_->claimedPid(*active)) return pid;
    return ownPid_;
}

std::vector<TopBand> LiveMenuBarAX::bands()
{
    std::vector<BarGeometry::Screen> screens;
    {
        std::lock_guard lock(mutex_);
        screens = screens_;
    }
    if (screens.empty() || !struts_) return {};
    // The screens count y up from the primary's bottom; the root window
    // starts at the top of the highest screen.
    const double primaryTop = screens.front().frame.maxY();
    // Example: a 1080-high primary with a screen of the same size above it gives primaryTop 1080
    // and rootOffset 1080; root y is 1080 for the primary and 0 for the upper one, and bands at
    // their screens' tops end at 0 and -1080.
    double rootOffset = 0;
    for (const auto& s : screens) rootOffset = std::max(rootOffset, s.frame.maxY() - primaryTop);
    const auto struts = struts_->read();
    std::vector<TopBand> out;
    for (const auto& s : screens) {
        const ScreenRect root{s.frame.x, primaryTop - s.frame.maxY() + rootOffset, s.frame.width, s.frame.height};
        TopBand band = TopBands::of(root, struts);
        band.top -= rootOffset;
        out.push_back(band);
    }
    return out;
}

std::vector<ScreenRect> LiveMenuBarAX::endFrames(bool left)
{
    std::vector<ScreenRect> frames;
    for (const auto& band : bands()) {
        // Centred on the band's height: a band at top 0, 24 high, gives a frame from y 11.5 to
        // 12.5.
        const double y = band.top + band.height / 2 - 0.5;
        frames.push_back({left ? band.left : band.right - 1, y, 1, 1});
    }
    return frames;
}

MenuBarRead LiveMenuBarAX::menuBar(std::int32_t)
{
    if (!trusted()) return {MenuBarRead::Kind::blocked, {}};
    return {MenuBarRead::Kind::frames, endFrames(true)};
}

MenuBarRead LiveMenuBarAX::extras(std::int32_t pid)
{
    // Only this program's status items are reported; any other pid gets an empty read.
    if (pid != ownPid_) return {};
    if (!trusted()) return {MenuBarRead::Kind::blocked, {}};
    return {MenuBarRead::Kind::frames, endFrames(false)};
}
