/*
 * Chooses where a finish's cards stand, then fits a card's frame under that anchor inside its
 * screen's visible frame.
 */
#include "session/FinishPlace.h"

#include <algorithm>
#include <cstdio>

std::string FinishPlace::describe() const
{
    if (!floating) return "window";
    char text[96];
    std::snprintf(text, sizeof text, "floating(midX=%.0f, top=%.0f)", floating->midX, floating->top);
    return text;
}

FinishPlace FinishPlace::choose(bool windowKey, const std::optional<Card>& card, const ScreenInfo& screens)
{
    if (windowKey) return window();
    // The anchor's top is the card's top, lowered to the visible frame's top when the card reaches
    // above it.
    if (card) return {Anchor{card->frame.midX(), std::min(card->frame.maxY(), card->visible.maxY()), card->visible}};
    const ScreenPoint pointer = screens.pointer();
    const auto screen = screens.pointerScreen();
    // With no screen under the pointer, a default-constructed rect is used as the visible frame.
    const ScreenRect visible = screen ? screen->visibleFrame : ScreenRect{};
    return {Anchor{pointer.x, visible.maxY() - kPointerGap, visible}};
}

FinishPlace::Rect FinishPlace::frame(double width, double height, const Anchor& anchor)
{
    const Rect& v = anchor.visible;
    double y = std::min(v.maxY(), anchor.top) - height;
    // Visible y=0, height 800: a 300-high card fits (300 ≤ 776), so y is raised to at least 12; a
    // 790-high card keeps its y.
    if (height <= v.height - 24) y = std::max(y, v.y + 12);
    double x = anchor.midX - width / 2;
    x = std::min(x, v.maxX() - 12 - width);
    // The left clamp runs last and wins: a 1000-wide card on an 800-wide frame at x=0 gets min(…,
    // −212), then 12.
    x = std::max(x, v.x + 12);
    return {x, y, width, height};
}
