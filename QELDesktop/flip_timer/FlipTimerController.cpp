/*
 * Drives the flip clock's panel. refresh reads the session, the placement setting and the band's
 * measured room, then either hides the shelf or presents it, and schedules itself for the next
 * minute change. present updates the shared model, starts card flips with a timed cleanup, makes
 * the panel on first use and runs the arrival. Hide, hover and the moment card each bump a
 * generation counter, so only the latest scheduled callback acts. Observers for settings, screens,
 * wake, display and text size all lead back to refresh or the model.
 */
#include "flip_timer/FlipTimerController.h"

#include "flip_timer/FlipDock.h"
#include "flip_timer/FlipReadings.h"
#include "flip_timer/FlipShelfMetrics.h"
#include "flip_timer/MenuBarRoom.h"
#include "kit/Copy.h"
#include "kit/DisplayOptions.h"
#include "kit/TextScale.h"
#include "platform/Log.h"
#include "platform/PowerEvents.h"
#include "platform/UserDefaults.h"
#include "session/SessionClock.h"

#include <algorithm>
#include <chrono>

namespace {

// The full 1040 ms flip plus 60 ms before the flip state is cleared.
constexpr double kFlipCleanupMs = 1040 + 60;
constexpr double kFlipCleanupReducedMs = 510;
constexpr double kFaceSlack = 4;
// A notch of 40 pt or less counts as no notch, both in shelfScreen and in placed.
constexpr double kNotchAtLeast = 40;

Seconds flipTimerMs(double ms)
{
    return Seconds(ms / 1000.0);
}

const char* flipTimerCaptionName(FlipReading::Caption caption)
{
    switch (caption) {
    case FlipReading::Caption::left: return "left";
    case FlipReading::Caption::timesUp: return "time's up";
    case FlipReading::Caption::over: return "over";
    case FlipReading::Caption::soFar: return "so far";
    case FlipReading::Caption::paused: return "paused";
    case FlipReading::Caption::held: return "held";
    }
    return "";
}

} // namespace

FlipTimerController::FlipTimerController(Parts parts)
    : queue_(parts.queue),
      clock_(parts.clock),
      defaults_(parts.defaults),
      screens_(parts.screens),
      room_(parts.room),
      display_(parts.display),
      textScale_(parts.textScale),
      power_(parts.power),
      measure_(parts.measure),
      panels_(parts.panels)
{
}

FlipTimerController::~FlipTimerController() = default;

void FlipTimerController::start()
{
    // A second start returns at once instead of registering every observer again.
    if (started_) return;
    started_ = true;
    observers_.push_back(defaults_.onChanged(alive_.guard([this](const std::string&) {
        const auto placement = FlipTimerPlacements::current(defaults_);
        if (lastPlacement_ == placement) return; // another setting changed
        lastPlacement_ = placement;
        refresh();
    })));
    observers_.push_back(screens_.changed().subscribe(alive_.guard([this] { refresh(); })));
    observers_.push_back(power_.onDidWake(alive_.guard([this] { refresh(); })));
    observers_.push_back(display_.onChanged(alive_.guard([this] { model_.setReduceMotion(reduceMotion()); })));
    observers_.push_back(textScale_.onChanged(alive_.guard([this](double) { queue_.post(alive_.guard([this] { refresh(); })); })));
    model_.setReduceMotion(reduceMotion());
    // Seeds the value that the defaults observer compares against.
    lastPlacement_ = FlipTimerPlacements::current(defaults_);
    room_.onChange = alive_.guard([this] {
        // Room changes matter only while the clock is shown; a first appearance asks for its own
        // measurement in refresh.
        if (isVisible_) refresh();
    });
    room_.start();
    refresh();
}

void FlipTimerController::setBlockUp(bool up)
{
    blockUp_ = up;
    refresh();
}

void FlipTimerController::refresh()
{
    tick_ = {};
    const WallTime now = clock_.now();
    const auto active = session();
    const auto reading = FlipReadings::from(active, now);
    if (!active || !reading) {
        // With no session or no reading, the moment state is cleared entirely before hiding.
        moments_ = {};
        hide();
        return;
    }
    const auto placement = FlipTimerPlacements::current(defaults_);
    if (placement == FlipTimerPlacement::notch && !blockUp_ && !isVisible_) {
        // A first appearance waits for a fresh look at what the band holds.
        const bool fresh = now - room_.menusAt() < kRoomFreshness && now - room_.itemsAt() < kRoomFreshness;
        if (!fresh) {
            // Forgetting the last remaining time means no moment fires for a crossing that
            // happened while the clock was hidden.
            moments_.lastRemainingMs.reset();
            if (awaitingRoom_) return; // one measurement at a time
            awaitingRoom_ = true;
            room_.measure(MenuBarRoom::Half::both, alive_.guard([this] {
                awaitingRoom_ = false;
                refresh();
            }));
            return;
        }
    }
    const auto [frame, layout] = placed(*reading);
    // The clock hides when the placement is not the notch, when the block is up, or when no step
    // of the layout fits.
    if (placement != FlipTimerPlacement::notch || blockUp_ || layout.step == FlipFit::Step::hidden) {
        moments_.lastRemainingMs.reset();
        hide();
        return;
    }
    // showMoment returns early unless the panel exists and the clock is visible, so the moment is
    // observed here but shown only after present.
    const auto moment = moments_.observe(active->sessionId, SessionClock::committedLengthMs(*active), SessionClock::remainingMs(*active, now));
    present(*reading, now);
    if (moment) showMoment(*moment);
    if (const auto next = FlipReadings::nextChange(active, now)) {
        // The wake comes kTickSlack after the computed change.
        const Seconds delay = std::chrono::duration_cast<Seconds>(*next - now) + kTickSlack;
        tick_ = queue_.after(delay, [this] { refresh(); });
    }
}

std::optional<BarGeometry::Screen> FlipTimerController::shelfScreen() const
{
    const auto all = screens_.screens();
    for (const auto& screen : all) {
        // The first screen with a notch wider than 40 pt and a top inset wins; otherwise the first
        // listed screen is used.
        if (screen.notchWidth && *screen.notchWidth > kNotchAtLeast && screen.safeTop > 0) return screen;
    }
    if (all.empty()) return std::nullopt;
    return all.front(); // the primary screen
}

std::optional<ScreenRect> FlipTimerController::panelScreen() const
{
    if (panel_) {
        // The frame the panel reports wins over the computed shelf screen.
        if (auto frame = panel_->screenFrame()) return frame;
    }
    if (auto screen = shelfScreen()) return screen->frame;
    return std::nullopt;
}

std::pair<ScreenRect, FlipFit::Layout> FlipTimerController::placed(const FlipReading& reading)
{
    const auto screen = shelfScreen();
    // With no screen, the result is an empty frame and a default layout whose step is hidden,
    // which refresh treats as a reason to hide.
    if (!screen) return {ScreenRect{}, FlipFit::Layout{}};
    std::optional<double> notch;
    double band = 0;
    if (screen->notchWidth && *screen->notchWidth > kNotchAtLeast && screen->safeTop > 0) {
        band = screen->safeTop;
        notch = screen->notchWidth;
    } else {
        const double d = screen->frame.maxY() - screen->visibleFrame.maxY();
        // Without a notch the band is the gap between the frame's top and the visible frame's top;
        // a gap of 4 pt or less falls back to 24.
        band = d > 4 ? d : 24;
    }
    const auto all = screens_.screens();
    const double primaryTop = all.empty() ? screen->frame.maxY() : all.front().frame.maxY();
    const FlipFit::Room room = room_.reading().room(*screen, primaryTop);
    const FlipFit::Layout layout = FlipShelfMetrics::layout(reading, band, notch, room, textFactor(), measure_);
    // As a side effect, this stores notch, band and layout in the model, which faceRects and
    // drawing read later.
    model_.setNotchWidth(notch);
    model_.setBand(band);
    model_.setLayout(layout);
    return {FlipFit::shelfFrame(*screen, layout), layout};
}

ScreenRect FlipTimerController::placedFrame(bool grownByHover)
{
    ScreenRect frame = placed(model_.reading()).first;
    if (grownByHover) {
        // Screen y runs up, so lowering y by the growth and adding it to the height keeps the top
        // edge fixed while the frame grows downward.
        frame.y -= kHoverGrow;
        frame.height += kHoverGrow;
    }
    return frame;
}

void FlipTimerController::present(const FlipReading& reading, WallTime now)
{
    model_.setReduceMotion(reduceMotion());
    const bool wasVisible = isVisible_;
    if (!(model_.reading() == reading)) {
        const auto oldCards = model_.reading().cards();
        const auto newCards = reading.cards();
        // A first showing, or a change that leaves the cards alone, draws still faces; only a
        // visible change of cards flips.
        if (!wasVisible || oldCards == newCards) {
            model_.setFlip(std::nullopt, std::nullopt);
        } else {
            model_.setFlip(oldCards, now);
            const int generation = ++flipGeneration_;
            int changed = 0;
            for (std::size_t i = 0; i < oldCards.size(); ++i) changed += oldCards[i] != newCards[i] ? 1 : 0;
            // Cleanup waits for the last staggered card; for example, 3 changed cards give 2 × 90
            // + 1100 = 1280 ms, while reduced motion always uses 510.
            const double ms = model_.reduceMotion() ? kFlipCleanupReducedMs : std::max(changed - 1, 0) * 90.0 + kFlipCleanupMs;
            flipEnd_ = queue_.after(flipTimerMs(ms), [this, generation] {
                // A newer flip has bumped the generation, so this timer leaves it alone.
                if (flipGeneration_ == generation) model_.setFlip(std::nullopt, std::nullopt);
            });
        }
        model_.setReading(reading);
        if (wasVisible) {
            const auto cards = reading.cards();
            Log::line("flip", cards[0] + cards[1] + ":" + cards[2] + cards[3] + " " + flipTimerCaptionName(reading.caption));
        }
    }
    if (!panel_) {
        // Made once; a press counts only while the shelf is hovered.
        panel_ = panels_.makeClock(model_, {alive_.guard([this] { openCoach(); }), alive_.guard([this](bool h) { hoverChanged(h); }),
                                               alive_.guard([this](bool p) { model_.setPressed(p && model_.hovering()); })});
    }
    panel_->setLabel(Copy::flipTimerAccessibility(reading));
    const ScreenRect frame = placedFrame(model_.hovering());
    if (wasVisible) {
        if (!(panel_->frame() == frame)) panel_->setFrame(frame);
    } else {
        arrive(frame, reading.light == FlipReading::Light::running);
        const auto cards = reading.cards();
        Log::line("flip", cards[0] + cards[1] + ":" + cards[2] + cards[3] + " " + flipTimerCaptionName(reading.caption) + " (shown)");
    }
    updateFaces();
    room_.shelfIsUp(true);
}

void FlipTimerController::arrive(const ScreenRect& frame, bool running)
{
    const int generation = ++motionGeneration_;
    isVisible_ = true;
    // The panel first appears with the model ungrown, and the grow is set on a later turn of the
    // queue.
    model_.setGrown(false);
    model_.setShineStart(std::nullopt);
    panel_->stopAnimation();
    panel_->setFrame(frame);
    panel_->setAlpha(1);
    panel_->orderFront();
    queue_.post(alive_.guard([this, generation, running] {
        // A hide or a later arrival in between bumps motionGeneration_, which cancels this grow.
        if (motionGeneration_ != generation || !isVisible_) return;
        model_.setGrown(true);
        if (!running) return;
        model_.setShineStart(clock_.now());
        // Ended by a later arrival or the exit only: a hover must not leave
        // the shine (and the frames that draw it) running.
        shineEnd_ = queue_.after(kShine, [this] { model_.setShineStart(std::nullopt); });
    }));
}

void FlipTimerController::hide()
{
    tick_ = {};
    if (!isVisible_) return;
    isVisible_ = false;
    room_.shelfIsUp(false);
    updateFaces();
    // A showing moment card goes at once without a fade, and the generation bump stops its pending
    // hide or fade callbacks.
    if (momentPanel_ && momentPanel_->isVisible()) {
        ++momentGeneration_;
        momentHide_ = {};
        momentPanel_->stopAnimation();
        momentPanel_->orderOut();
    }
    shineEnd_ = {};
    model_.setShineStart(std::nullopt);
    model_.setHovering(false);
    model_.setPressed(false);
    model_.setGrown(false);
    const int generation = ++motionGeneration_;
    // The panel is ordered out only after kExit, and only if nothing has shown it again in the
    // meantime.
    motion_ = queue_.after(kExit, [this, generation] {
        if (motionGeneration_ != generation || isVisible_) return;
        if (panel_) panel_->orderOut();
        model_.setFlip(std::nullopt, std::nullopt);
    });
    Log::line("flip", "hidden");
}

void FlipTimerController::hoverChanged(bool hovering)
{
    // Hover counts only while the clock is visible and no coach card is up.
    const bool effective = hovering && isVisible_ && !coachCard_;
    if (model_.hovering() == effective) return;
    model_.setHovering(effective);
    if (!effective) model_.setPressed(false);
    updateFaces();
    if (!panel_ || !isVisible_) return;
    const int generation = ++motionGeneration_;
    if (effective) {
        // Growing is immediate, while shrinking waits kHoverOff; a hover regained before then
        // bumps the generation and cancels the shrink.
        panel_->setFrame(placedFrame(true));
        return;
    }
    motion_ = queue_.after(kHoverOff, [this, generation] {
        if (!panel_ || motionGeneration_ != generation || !isVisible_) return;
        panel_->setFrame(placedFrame(model_.hovering()));
        updateFaces();
    });
}

std::vector<ScreenRect> FlipTimerController::faceRects() const
{
    if (!isVisible_ || !model_.layout()) return {};
    const auto screen = shelfScreen();
    if (!screen) return {};
    const ScreenRect shelf = FlipFit::shelfFrame(*screen, *model_.layout());
    const auto widths = FlipShelfMetrics::widths(model_.reading(), model_.band(), textFactor(), measure_);
    const double grow = model_.hovering() ? kHoverGrow : 0;
    std::vector<ScreenRect> rects;
    for (const auto& span : FlipFit::contentSpans(*model_.layout(), widths)) {
        // Each content span is widened by 4 pt on both sides, clamped to the shelf, and extended
        // down by any hover growth.
        const double left = std::max(shelf.x, shelf.x + span.from - kFaceSlack);
        const double right = std::min(shelf.x + span.to + kFaceSlack, shelf.maxX());
        rects.push_back({left, shelf.y - grow, right - left, shelf.height + grow});
    }
    return rects;
}

void FlipTimerController::updateFaces()
{
    auto faces = faceRects();
    // The panel is told only when the rectangles actually change.
    if (faces == faces_) return;
    faces_ = std::move(faces);
    if (panel_) panel_->setFaces(faces_);
}

bool FlipTimerController::shelfShowsTime() const
{
    return isVisible_ && model_.layout() && model_.layout()->showsTime();
}

void FlipTimerController::setCoachCard(std::optional<ScreenRect> frame)
{
    coachCard_ = frame;
    if (!frame) return;
    // A coach card fades the moment card and ends the hover.
    hideMoment(true);
    hoverChanged(false);
}

void FlipTimerController::showMoment(FlipMoments::Moment moment)
{
    if (!isVisible_ || coachCard_ || !panel_) return; // the moment is lost
    if (!momentPanel_) momentPanel_ = panels_.makeMoment();
    // A card shown while an earlier one fades out stays: the fade's end
    // must not order this one out.
    momentPanel_->stopAnimation();
    const auto size = momentPanel_->showMoment(moment);
    ScreenRect area = panel_->frame();
    // The moment card is placed within the shelf screen's visible frame, falling back to the
    // panel's frame.
    if (const auto screen = shelfScreen()) area = screen->visibleFrame;
    // The panel's size includes kMomentPadding on each side, so the card is placed by its inner
    // size and the padding is subtracted back out.
    const double cardWidth = size.width - 2 * kMomentPadding;
    const double cardHeight = size.height - 2 * kMomentPadding;
    const ScreenRect shelf = placedFrame(false);
    ScreenPoint origin = FlipDock::momentOrigin(shelf, cardWidth, cardHeight, area);
    origin.x -= kMomentPadding;
    origin.y -= kMomentPadding;
    const bool reduce = reduceMotion();
    const ScreenRect target{origin.x, origin.y, size.width, size.height};
    ScreenRect start = target;
    // Unless motion is reduced, the card starts kMomentSlide higher (y runs up) and moves down to
    // the target as it fades in.
    if (!reduce) start.y += kMomentSlide;
    momentPanel_->setFrame(start);
    momentPanel_->setAlpha(0);
    momentPanel_->orderFront();
    momentPanel_->animate(target, 1, kMomentFade, nullptr);
    const int generation = ++momentGeneration_;
    // After kMomentStay the card fades, unless a newer moment or a hide has bumped the generation.
    momentHide_ = queue_.after(kMomentStay, [this, generation] {
        if (momentGeneration_ == generation) hideMoment(true);
    });
    Log::line("flip", "moment " + FlipShelfMetrics::momentText(moment).label);
}

void FlipTimerController::hideMoment(bool animated)
{
    if (!momentPanel_ || !momentPanel_->isVisible()) return;
    // Bumping the generation first stops the pending stay timer and any earlier fade's order-out
    // from acting.
    const int generation = ++momentGeneration_;
    momentHide_ = {};
    if (!animated) {
        momentPanel_->stopAnimation();
        momentPanel_->orderOut();
        return;
    }
    momentPanel_->animate(momentPanel_->frame(), 0, kMomentFade, alive_.guard([this, generation] {
        if (momentGeneration_ == generation) momentPanel_->orderOut();
    }));
}

void FlipTimerController::noteBackOnTask()
{
    // refresh runs first and may show or hide the clock; the back-on-task moment then appears only
    // if the clock is visible and not paused.
    queue_.post(alive_.guard([this] {
        refresh();
        const auto reading = FlipReadings::from(session(), clock_.now());
        if (isVisible_ && reading && reading->light != FlipReading::Light::paused) showMoment(FlipMoments::Moment::backOnTask);
    }));
}

bool FlipTimerController::reduceMotion() const
{
    // The override, when set, wins over the display setting.
    return reduceMotionOverride.value_or(display_.reduceMotion());
}

double FlipTimerController::textFactor() const
{
    return textScale_.factor();
}
