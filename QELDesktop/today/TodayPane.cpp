/*
 * Builds the Today pane's TodayLook from the panel model, the shaping conversation, the user
 * defaults and the clock, and carries out the pane's actions. The pane's own state lives in
 * `state_` and changes only through `update`, which calls `changed` only when the new state
 * differs. `look` reads that state and the model afresh on every call. `modelChanged` compares the
 * model with the remembered focus request, glow and session id to fire one-shot effects. Every
 * asynchronous reply goes through `guard`, so replies that arrive after the pane is gone do
 * nothing.
 */
#include "today/TodayPane.h"

#include "commitments/Scheduler.h"
#include "kit/Copy.h"
#include "kit/LocaleFormats.h"
#include "platform/UserDefaults.h"
#include "records/FirstSession.h"

#include <algorithm>
#include <cmath>

namespace {

using Action = TodayLook::MenuItem::Action;

// These session states count as Zelkor protecting the session; `look` uses them to pick the live
// heading's subtitle.
bool todayEnforcing(const std::string& state)
{
    return state == "active" || state == "possible_drift" || state == "drift_confirmed" || state == "stuck" || state == "recovering";
}

// Trims ASCII whitespace from both ends: "  x \n" gives "x", and an all-whitespace string gives an
// empty one.
std::string todayTrimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\n\r\v\f");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\n\r\v\f");
    return text.substr(first, last - first + 1);
}

// The struct lists `enabled` before `dividerBefore`, so the arguments are reordered here. By
// default there is no divider and the item is enabled.
TodayLook::MenuItem todayItem(Action action, std::string title, std::string symbol, bool divider = false, bool enabled = true)
{
    return TodayLook::MenuItem{action, std::move(title), std::move(symbol), enabled, divider};
}

} // namespace

template <typename Fn>
auto TodayPane::guard(Fn fn)
{
    // Holds only a weak reference to `alive_`. Once that is released the returned callable ignores
    // every call, whatever arguments it receives.
    return [weak = std::weak_ptr<bool>(alive_), fn = std::move(fn)](auto&&... args) {
        if (weak.expired()) return;
        fn(std::forward<decltype(args)>(args)...);
    };
}

// The "seen" values are taken at construction, so `modelChanged` reacts only to later changes, not
// to the state the pane starts in.
TodayPane::TodayPane(Deps deps)
    : deps_(std::move(deps))
    , seenFocusRequest_(deps_.model.composerFocusRequest())
    , seenGlowing_(glowing())
    , seenSessionId_(deps_.model.status().session.active ? std::optional(deps_.model.status().session.active->sessionId) : std::nullopt)
{
}

TodayPane::~TodayPane() = default;

WallTime TodayPane::now() const { return deps_.clock.now(); }

void TodayPane::update(const std::function<void(TodayPaneState&)>& change)
{
    // The change is applied to a copy and compared with the current state, so an edit that changes
    // nothing sends no notification and causes no redraw.
    auto next = state_;
    change(next);
    if (next == state_) return;
    state_ = std::move(next);
    changed.notify();
}

// ---------------------------------------------------------------- Derived values

std::optional<TodayLook::Attention> TodayPane::attention() const
{
    // There is never a strip when signed out. Moods other than these two give none.
    const auto& status = deps_.model.status();
    if (!status.signedIn) return std::nullopt;
    switch (deps_.model.mood()) {
    case PanelModel::Mood::userPaused: return TodayLook::Attention::paused;
    case PanelModel::Mood::noAccess: return TodayLook::Attention::detectionOff;
    default: return std::nullopt;
    }
}

// Commitments are reduced to status and planned date, then read against today's day key in the
// pane's zone.
DayPlanRead::Read TodayPane::dayRead() const
{
    std::vector<DayPlanRead::Row> rows;
    for (const auto& row : deps_.model.commitments()) rows.push_back({row.status, row.plannedDate});
    return DayPlanRead::read(rows, ZoneDay::dayKey(now(), zone()));
}

// The composer glows only for a guided first session that has never happened, while signed in,
// with no live session, nothing upcoming and a day not all closed.
bool TodayPane::glowing() const
{
    const auto& status = deps_.model.status();
    return status.guidedFirstSession && status.firstSession == FirstSession::Read::never && !status.session.active && status.signedIn &&
           !dayRead().allClosed && status.session.upcoming.empty();
}

// Unlike the glow, the first-session card needs at least one upcoming entry and does not check
// sign-in.
bool TodayPane::firstSessionCard() const
{
    const auto& status = deps_.model.status();
    return status.firstSession == FirstSession::Read::never && status.guidedFirstSession && !status.session.active &&
           !status.session.upcoming.empty();
}

// With no live session, the first upcoming entry belongs to the next-up card and is skipped. With
// one, every entry except the live commitment is listed. For upcoming A, B, C: no session gives B,
// C; a session on B gives A, C.
std::vector<SessionView::Upcoming> TodayPane::listRows() const
{
    const auto& session = deps_.model.status().session;
    if (session.upcoming.empty()) return {};
    if (!session.active) return {session.upcoming.begin() + 1, session.upcoming.end()};
    std::vector<SessionView::Upcoming> rows;
    for (const auto& entry : session.upcoming)
        if (entry.commitmentId != session.active->commitmentId) rows.push_back(entry);
    return rows;
}

bool TodayPane::liveSessionOwnsTheWindow() const
{
    // A shaping conversation with proposals takes the window back from the live session.
    return deps_.model.status().session.active && deps_.shape.proposals().empty();
}

bool TodayPane::shapingConversationOpen() const { return !deps_.shape.proposals().empty(); }

// A real commitment row is preferred. Otherwise one is assembled from the upcoming entry, with the
// title used as both title and outcome, status defaulting to "scheduled" and minutes as text.
// `edit` only uses this to check that the id exists.
std::optional<SupabaseClient::CommitmentRow> TodayPane::resolvedRow(const std::string& id) const
{
    for (const auto& row : deps_.model.commitments())
        if (row.id == id) return row;
    for (const auto& entry : deps_.model.status().session.upcoming) {
        if (entry.commitmentId != id) continue;
        SupabaseClient::CommitmentRow row;
        row.id = entry.commitmentId;
        row.title = entry.title;
        row.outcome = entry.title;
        row.dod = entry.dod;
        row.level = entry.mode;
        row.witness = entry.witness;
        row.status = entry.status.value_or("scheduled");
        row.first_action = entry.firstAction;
        if (entry.plannedMinutes) row.minutes = std::to_string(*entry.plannedMinutes);
        return row;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- Composer height

double TodayPane::composerCap(double height, double dayEssential)
{
    // The composer takes the height left after the day region and two gaps, kept between 40% and
    // 75% of the height. With a height of 800, 476 left over stays 476; 200 left over is raised to
    // 320. A negative day region counts as zero, and a height of zero or less gives 0.
    if (height <= 0) return 0;
    return std::min(0.75 * height, std::max(0.4 * height, height - std::max(dayEssential, 0.0) - kComposerGap - kComposerGap));
}

double TodayPane::composerHeight(double height) const
{
    // Collapsed to zero while the live session owns the window, unless the composer was opened
    // during that session.
    if (liveSessionOwnsTheWindow() && !state_.composerOpenedDuringSession) return 0;
    return composerCap(height, state_.dayEssential);
}

void TodayPane::reportDayRegion(double height)
{
    // Heights of 1 or less, such as those from a region not yet laid out, are ignored so the last
    // real height is kept.
    if (height <= 1) return;
    update([&](TodayPaneState& s) { s.dayEssential = height; });
}

// ---------------------------------------------------------------- Texts

std::string TodayPane::greetingTitle() const
{
    const auto& status = deps_.model.status();
    // Minutes since midnight in the pane's zone divided by 60, rounded down. The name is passed
    // only when signed in.
    const int hour = ZoneDay::minutesOf(now(), zone()) / 60;
    return Copy::greeting(hour, status.signedIn ? deps_.model.displayName() : std::nullopt);
}

std::optional<std::string> TodayPane::plannedLine() const
{
    const auto& status = deps_.model.status();
    const int n = static_cast<int>(status.session.upcoming.size());
    if (!status.signedIn || status.session.active || n < 1) return std::nullopt;
    // The second number counts the places left up to three: 1 planned gives 2, and 3 or more give
    // 0.
    return Copy::todayPlannedLine(n, n < 4 ? 3 - n : 0);
}

std::optional<std::string> TodayPane::clearLine() const
{
    const auto& status = deps_.model.status();
    if (!status.signedIn) return std::nullopt;
    // Splits the minutes since midnight into hour and minute for the locale's short time.
    const auto timeText = [&](WallTime at) {
        const int minutes = ZoneDay::minutesOf(at, zone());
        return deps_.locale.shortTime(minutes / 60, minutes % 60);
    };
    // Busy wins over clear. Each is shown only while its time is still ahead of now.
    if (status.busyUntil && *status.busyUntil > now()) return "Busy until " + timeText(*status.busyUntil) + ".";
    if (status.clearUntil && *status.clearUntil > now()) return "Clear until " + timeText(*status.clearUntil) + ".";
    return std::nullopt;
}

std::optional<std::string> TodayPane::scheduleLine(const SessionView::Upcoming& upcoming) const
{
    // Joins the clock label and the minutes with a middle dot, as in "9:30 · 25 min". Minutes
    // below 1 are left out, and there is no line when neither part exists.
    std::vector<std::string> parts;
    if (upcoming.plannedAt)
        if (auto label = Scheduler::clockLabel(*upcoming.plannedAt, deps_.locale)) parts.push_back(*label);
    if (upcoming.plannedMinutes && *upcoming.plannedMinutes >= 1) parts.push_back(std::to_string(*upcoming.plannedMinutes) + " min");
    if (parts.empty()) return std::nullopt;
    std::string line = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) line += " \u00b7 " + parts[i];
    return line;
}

TodayLook::Start TodayPane::startLook(const std::string& commitmentId) const
{
    const auto& starting = deps_.model.startingCommitmentId();
    const auto& upcoming = deps_.model.status().session.upcoming;
    TodayLook::Start start;
    // The commitment being started shows "Starting…". The first upcoming entry on the
    // first-session card says "Start now", and every other row says "Start".
    if (starting == commitmentId)
        start.title = "Starting\u2026";
    else if (firstSessionCard() && !upcoming.empty() && upcoming.front().commitmentId == commitmentId)
        start.title = "Start now";
    else
        start.title = "Start";
    // Any start in progress disables every start button. The one starting stays at full strength
    // and the others fade to 0.45.
    start.enabled = !starting;
    start.opacity = (!starting || *starting == commitmentId) ? 1.0 : 0.45;
    return start;
}

DayPlanMenu::Options TodayPane::planMenu(const std::string& commitmentId) const
{
    // The plan menu options come from the commitment's place in the upcoming order.
    std::vector<std::string> ids;
    for (const auto& entry : deps_.model.status().session.upcoming) ids.push_back(entry.commitmentId);
    return DayPlanMenu::options(commitmentId, ids);
}

bool TodayPane::calendarHintDismissed() const { return deps_.defaults.boolReading(std::string(kCalendarHintKey)); }

std::vector<TodayLook::MenuItem> TodayPane::setAsideItem(const std::string& commitmentId) const
{
    const auto& active = deps_.model.status().session.active;
    // The live session's own commitment cannot be set aside. Otherwise the item comes with a
    // divider before it.
    if (active && active->commitmentId == commitmentId) return {};
    return {todayItem(Action::setAside, "Set aside for today", "tray.and.arrow.down", true)};
}

TodayLook::NextUp TodayPane::nextUp(const SessionView::Upcoming& upcoming) const
{
    TodayLook::NextUp row;
    row.entry = upcoming;
    const bool first = firstSessionCard();
    row.eyebrow = first ? "YOUR FIRST SESSION" : "UP NEXT";
    row.schedule = scheduleLine(upcoming);
    row.inProgressTag = upcoming.status == "in_progress";
    row.moved = upcoming.status == "progressed";
    // The chip needs the witness feature on and contract mode. The line below needs the feature on
    // and a witness name that is not blank once trimmed.
    row.witnessChip = deps_.witnessOn() && upcoming.mode == "contract";
    if (deps_.witnessOn() && upcoming.witness) {
        const auto name = todayTrimmed(*upcoming.witness);
        if (!name.empty()) row.witnessLine = name + " finds out how this goes.";
    }
    row.start = startLook(upcoming.commitmentId);
    if (first) {
        // Counts as ahead only when a planned time exists and FirstSession says it lies ahead. The
        // pick-time pill shows only when PickTime offers a range today, and its title follows
        // `ahead`.
        const bool ahead = upcoming.plannedAt && FirstSession::hasPlannedAhead({upcoming.plannedAt}, now(), zone());
        if (PickTime::chooseRange(now(), zone())) row.pickTime = ahead ? "Change time" : "Pick a time";
        const auto label = upcoming.plannedAt ? Scheduler::clockLabel(*upcoming.plannedAt, deps_.locale) : std::nullopt;
        // The concrete "will ask at" line needs both a time ahead and a clock label. Otherwise the
        // quiet reassurance shows instead.
        if (ahead && label) {
            row.firstSessionLine = "Zelkor will ask at " + *label + ".";
        } else {
            row.firstSessionLine = Copy::firstSessionReassurance({});
            row.firstSessionLineQuiet = true;
        }
    }
    // The next-up menu has only Open, Move down when offered, and Set aside.
    row.menu.push_back(todayItem(Action::open, "Open commitment", "doc.text.magnifyingglass"));
    if (planMenu(upcoming.commitmentId).moveDown) row.menu.push_back(todayItem(Action::down, "Move down", "arrow.down", true));
    for (auto& item : setAsideItem(upcoming.commitmentId)) row.menu.push_back(std::move(item));
    return row;
}

TodayLook::ListRow TodayPane::listRow(const SessionView::Upcoming& upcoming) const
{
    const auto& model = deps_.model;
    // While a session is live, list rows get no start button and no Start menu item.
    const bool live = model.status().session.active.has_value();
    TodayLook::ListRow row;
    row.entry = upcoming;
    if (upcoming.plannedMinutes && *upcoming.plannedMinutes >= 1) row.minutes = std::to_string(*upcoming.plannedMinutes) + " min";
    row.witnessMark = deps_.witnessOn() && upcoming.mode == "contract";
    row.status = upcoming.status.value_or("");
    row.moved = upcoming.status == "progressed";
    if (!live) row.start = startLook(upcoming.commitmentId);
    row.menu.push_back(todayItem(Action::open, "Open commitment", "doc.text.magnifyingglass"));
    if (!live) row.menu.push_back(todayItem(Action::start, "Start", "play.circle", false, !model.startingCommitmentId()));
    const auto plan = planMenu(upcoming.commitmentId);
    // Only the first plan item offered gets a divider. If only "Move up" and "Move down" are
    // offered, the divider goes above "Move up".
    bool divider = true;
    const auto planItem = [&](bool offered, Action action, const char* title, const char* symbol) {
        if (!offered) return;
        row.menu.push_back(todayItem(action, title, symbol, divider));
        divider = false;
    };
    planItem(plan.makeFocus, Action::focus, "Make today\u2019s focus", "arrow.up.to.line");
    planItem(plan.moveUp, Action::up, "Move up", "arrow.up");
    planItem(plan.moveDown, Action::down, "Move down", "arrow.down");
    // Edit always starts a new group.
    row.menu.push_back(todayItem(Action::edit, "Edit\u2026", "square.and.pencil", true));
    for (auto& item : setAsideItem(upcoming.commitmentId)) row.menu.push_back(std::move(item));
    return row;
}

TodayLook::EmptyDay TodayPane::emptyDay() const
{
    const auto read = dayRead();
    TodayLook::EmptyDay empty;
    // Not all closed gives the invitation. All closed with some done gives the finished line. All
    // closed with none done means everything was let go.
    if (!read.allClosed)
        empty.line = "Nothing on today yet. Say what you want to get done.";
    else if (read.done > 0)
        empty.line = Copy::todayAllFinished(read.done, read.kept);
    else
        empty.line = "Letting it go is a clean call. Put something back on today whenever you are ready.";
    // The illustration is left out while a shaping conversation is open.
    if (!shapingConversationOpen()) empty.illustration = read.total;
    return empty;
}

std::optional<TodayLook::Reveal> TodayPane::reveal() const
{
    const auto& model = deps_.model;
    // There is no reveal during a live session. Otherwise the order is session, then rhythm (only
    // with a learned rhythm), then summon, then a profile ask.
    if (model.status().session.active) return std::nullopt;
    using Kind = TodayLook::Reveal::Kind;
    if (model.sessionRevealPending())
        return TodayLook::Reveal{Kind::session, "That one is recorded.", Palette::Color::accentInk, Copy::sessionRevealLine(model.sessionRevealBarMet), {}};
    if (model.rhythmRevealPending() && model.learnedRhythm())
        return TodayLook::Reveal{Kind::rhythm, "What Zelkor has learned", Palette::Color::text3, *model.learnedRhythm(), {}};
    if (model.summonRevealPending())
        return TodayLook::Reveal{Kind::summon, "From anywhere", Palette::Color::accentInk, Copy::summonRevealLine(model.status().summonGesture), {}};
    if (const auto& ask = model.profileAsk()) {
        // For a profile ask the eyebrow carries the question and the options come from Copy's
        // fixed lists.
        TodayLook::Reveal card{Kind::profile, {}, Palette::Color::text, {}, {}};
        if (*ask == PanelModel::ProfileAsk::bestTime) {
            card.eyebrow = "When does your best work usually happen?";
            for (auto option : Copy::askBestTimeOptions) card.options.emplace_back(option);
        } else {
            card.eyebrow = "What pulls you away most?";
            for (auto option : Copy::askPulledAwayOptions) card.options.emplace_back(option);
        }
        return card;
    }
    return std::nullopt;
}

TodayLook TodayPane::look() const
{
    const auto& model = deps_.model;
    const auto& status = model.status();
    const auto& active = status.session.active;
    TodayLook look;

    // While live, the subtitle says Zelkor is protecting the session only for an enforcing state
    // that is not overridden.
    if (active) {
        look.heading.title = "Stay with it.";
        look.heading.subtitle = todayEnforcing(active->state) && !active->overridden ? "The finish line is in view. Zelkor is protecting this session."
                                                                                        : "Zelkor is not protecting this session right now.";
    } else {
        look.heading.title = greetingTitle();
        const auto planned = plannedLine();
        const auto clear = clearLine();
        // Both lines are joined with a dot; otherwise whichever exists is used; with neither there
        // is no subtitle.
        if (planned && clear)
            look.heading.subtitle = *planned + " \u00b7 " + *clear;
        else if (planned || clear)
            look.heading.subtitle = planned ? planned : clear;
    }
    look.heading.weekLine = model.weekLine();

    // The hint shows only when signed in, with no calendar access, no live session and no saved
    // dismissal. After a refusal it has text but no button.
    if (status.signedIn && !status.calendarAuthorized && !active && !calendarHintDismissed()) {
        TodayLook::CalendarHint hint;
        if (state_.calendarDenied) {
            hint.text = std::string(Copy::calendarDeniedHint);
        } else {
            hint.text = "Your calendar isn't connected, so Zelkor can't see when you're free.";
            hint.button = state_.calendarAsking ? "Asking\u2026" : "Connect calendar";
            hint.buttonEnabled = !state_.calendarAsking;
        }
        look.calendarHint = hint;
    }

    if (const auto attention = this->attention()) {
        const auto badge = model.badge();
        // The strip reuses the model's badge colour, headline and detail; only the button title
        // depends on the kind.
        look.strip = TodayLook::Strip{*attention, badge.color, model.headline(), model.detail(),
            *attention == TodayLook::Attention::paused ? "Resume detection" : "Turn on detection\u2026"};
    }

    // The order is live, then next up, then an empty day only when signed in. Signed out with
    // nothing upcoming leaves `now` at none.
    if (active) {
        look.now = TodayLook::Now::live;
    } else if (!status.session.upcoming.empty()) {
        look.now = TodayLook::Now::nextUp;
        look.nextUp = nextUp(status.session.upcoming.front());
    } else if (status.signedIn) {
        look.now = TodayLook::Now::emptyDay;
        look.emptyDay = emptyDay();
    }

    look.reveal = reveal();
    look.listEyebrow = active ? "LATER TODAY" : "ALSO TODAY";
    for (const auto& entry : listRows()) look.list.push_back(listRow(entry));

    // The invite is kept away during a guided first session that has not happened yet.
    look.phoneInvite = status.signedIn && !model.phoneEverSeen() && !model.phoneInviteDismissed() && !status.session.upcoming.empty() &&
                       !(status.guidedFirstSession && status.firstSession == FirstSession::Read::never);

    const bool glow = glowing();
    // The first matching case wins. The limit form needs three or more upcoming and no shaping
    // proposals: three upcoming with proposals still gives the box.
    if (liveSessionOwnsTheWindow() && !state_.composerOpenedDuringSession)
        look.composer.form = TodayLook::Composer::collapsed;
    else if (!status.signedIn)
        look.composer.form = TodayLook::Composer::signedOut;
    else if (status.session.upcoming.size() >= 3 && deps_.shape.proposals().empty())
        look.composer.form = TodayLook::Composer::limit;
    else
        look.composer.form = TodayLook::Composer::box;
    look.composer.glowing = glow;
    // The prompt placeholder comes only with the glow.
    if (glow) look.composer.placeholder = "What\u2019s the one thing you want done today?";
    return look;
}

// ---------------------------------------------------------------- Hooks

void TodayPane::appeared()
{
    // On showing, the pane takes any pending composer focus, places the caret if glowing, and
    // loads commitments when none are held and a loader is set.
    auto& model = deps_.model;
    if (model.composerFocusPending()) takeComposerFocus();
    placeCaretIfGlowing();
    if (model.commitments().empty() && model.loadCommitmentsData) model.reloadCommitments();
}

void TodayPane::disappeared()
{
    // Cleared so the next appearance can place the caret again.
    update([](TodayPaneState& s) { s.caretPlacedForGlow = false; });
}

void TodayPane::placeCaretIfGlowing()
{
    // Runs at most once per appearance while glowing. Focus is requested through the model, which
    // then comes back here as a new focus request in `modelChanged`.
    if (!glowing() || state_.caretPlacedForGlow) return;
    update([](TodayPaneState& s) { s.caretPlacedForGlow = true; });
    deps_.model.requestComposerFocus();
}

void TodayPane::modelChanged()
{
    auto& model = deps_.model;
    // Each new request value is taken exactly once, by comparing it with the last one seen.
    if (const auto request = model.composerFocusRequest(); request != seenFocusRequest_) {
        seenFocusRequest_ = request;
        takeComposerFocus();
    }
    if (const bool glow = glowing(); glow != seenGlowing_) {
        seenGlowing_ = glow;
        // A change either way reaches here; `placeCaretIfGlowing` itself returns when the glow has
        // ended.
        placeCaretIfGlowing();
    }
    const auto& active = model.status().session.active;
    const auto sessionId = active ? std::optional(active->sessionId) : std::nullopt;
    // A session starting, ending or changing resets the flag, so the composer collapses again for
    // the next live session.
    if (sessionId != seenSessionId_) {
        seenSessionId_ = sessionId;
        update([](TodayPaneState& s) { s.composerOpenedDuringSession = false; });
    }
    // A pending edit opens as soon as its row arrives, and is dropped once loading has finished
    // without it.
    if (editWaitingFor_) {
        const auto id = *editWaitingFor_;
        const auto& rows = model.commitments();
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == id; });
        if (row != rows.end()) {
            editWaitingFor_.reset();
            openEditor(*row);
        } else if (!model.loadingCommitments()) {
            // The reload came back without it: nothing to edit.
            editWaitingFor_.reset();
        }
    }
}

// ---------------------------------------------------------------- Actions

void TodayPane::start(const std::string& commitmentId)
{
    auto& model = deps_.model;
    // Ignored while any start is in progress or when no start action is wired.
    if (model.startingCommitmentId() || !model.actions.startSession) return;
    model.actions.startSession(commitmentId);
}

void TodayPane::open(const std::string& commitmentId)
{
    // The detail opens at once. A commitment not yet loaded triggers a reload so the detail can
    // fill in.
    update([&](TodayPaneState& s) { s.opened = commitmentId; });
    const auto& rows = deps_.model.commitments();
    if (std::none_of(rows.begin(), rows.end(), [&](const auto& row) { return row.id == commitmentId; })) deps_.model.reloadCommitments();
}

void TodayPane::closeDetail()
{
    update([](TodayPaneState& s) { s.opened.reset(); });
}

void TodayPane::menu(const std::string& commitmentId, TodayLook::MenuItem::Action action)
{
    auto& actions = deps_.model.actions;
    // The second argument is always empty; the direction is none for focus, -1 for up and +1 for
    // down.
    const auto reorder = [&](std::optional<int> direction) {
        if (actions.reorderCommitment) actions.reorderCommitment(commitmentId, std::nullopt, direction);
    };
    switch (action) {
    case Action::open: open(commitmentId); break;
    case Action::start: start(commitmentId); break;
    case Action::focus: reorder(std::nullopt); break;
    case Action::up: reorder(-1); break;
    case Action::down: reorder(1); break;
    case Action::edit: edit(commitmentId); break;
    case Action::setAside:
        if (actions.setAsideCommitment) actions.setAsideCommitment(commitmentId);
        break;
    }
}

void TodayPane::openPickTime()
{
    update([](TodayPaneState& s) {
        // Opening the picker clears any error from an earlier attempt.
        s.pickTimeError.reset();
        s.pickingTime = true;
    });
}

void TodayPane::closePickTime()
{
    update([](TodayPaneState& s) { s.pickingTime = false; });
}

void TodayPane::pickTime(const std::string& commitmentId, WallTime date)
{
    // Ignored while a pick is in flight. A time is accepted only if it is later than now, on the
    // same zone day, and no later than kLatestStartMinute after midnight.
    if (state_.pickTimeBusy) return;
    const auto current = now();
    const bool accepted = date > current && ZoneDay::sameDay(date, current, zone()) && ZoneDay::minutesOf(date, zone()) <= kLatestStartMinute;
    if (!accepted) {
        // Refused here: the connection is not to blame.
        update([](TodayPaneState& s) { s.pickTimeError = kPickTimeTooLate; });
        return;
    }
    auto& actions = deps_.model.actions;
    // When no action is wired it returns silently, without going busy.
    if (!actions.pickFirstSessionTime) return;
    update([](TodayPaneState& s) {
        s.pickTimeBusy = true;
        s.pickTimeError.reset();
    });
    // On error the picker stays open with the message; on success it closes. Busy is cleared
    // either way.
    actions.pickFirstSessionTime(commitmentId, date, guard([this](std::optional<std::string> error) {
        update([&](TodayPaneState& s) {
            s.pickTimeBusy = false;
            if (error)
                s.pickTimeError = *error;
            else
                s.pickingTime = false;
        });
    }));
}

void TodayPane::edit(const std::string& commitmentId)
{
    const auto& rows = deps_.model.commitments();
    // A loaded row opens the editor straight away.
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == commitmentId; });
    if (row != rows.end()) {
        openEditor(*row);
        return;
    }
    // A row made from the upcoming entry alone would save its title over
    // the outcome: wait for the real row.
    if (!resolvedRow(commitmentId)) return;
    // Remembered so `modelChanged` can open the editor once the reload brings the row.
    editWaitingFor_ = commitmentId;
    deps_.model.reloadCommitments();
    // If the reload is not loading anything by the time it returns, `modelChanged` runs now to
    // open the editor or drop the wait.
    if (!deps_.model.loadingCommitments()) modelChanged();
}

void TodayPane::openEditor(const SupabaseClient::CommitmentRow& row)
{
    // Each editor opening starts without an error and not saving.
    update([&](TodayPaneState& s) {
        s.editError.reset();
        s.editSaving = false;
        s.editing = row;
    });
}

void TodayPane::saveEdit(const std::map<std::string, std::string>& fields)
{
    // Only one save or delete at a time, and only with an open editor and a wired action.
    if (!state_.editing || state_.editSaving || !deps_.model.actions.saveCommitment) return;
    const auto id = state_.editing->id;
    update([](TodayPaneState& s) {
        s.editSaving = true;
        s.editError.reset();
    });
    deps_.model.actions.saveCommitment(id, fields, guard([this](std::optional<std::string> error) { finishEdit(error, false); }));
}

void TodayPane::deleteEdit()
{
    // Same rules as saving; `finishEdit` is told the row was deleted.
    if (!state_.editing || state_.editSaving || !deps_.model.actions.deleteCommitment) return;
    const auto id = state_.editing->id;
    update([](TodayPaneState& s) {
        s.editSaving = true;
        s.editError.reset();
    });
    deps_.model.actions.deleteCommitment(id, guard([this](std::optional<std::string> error) { finishEdit(error, true); }));
}

void TodayPane::finishEdit(const std::optional<std::string>& error, bool deleted)
{
    // An error keeps the editor open with its message. Success closes the editor, and a delete
    // also closes the detail. Reload and refresh happen only on success.
    update([&](TodayPaneState& s) {
        s.editSaving = false;
        if (error) {
            s.editError = *error;
            return;
        }
        s.editing.reset();
        s.editError.reset();
        if (deleted) s.opened.reset();
    });
    if (error) return;
    deps_.model.reloadCommitments();
    deps_.model.refresh();
}

void TodayPane::cancelEdit()
{
    update([](TodayPaneState& s) {
        s.editing.reset();
        s.editError.reset();
    });
}

void TodayPane::connectCalendar()
{
    auto& request = deps_.model.settings.requestCalendar;
    // Only one request at a time, and only when a request hook exists.
    if (state_.calendarAsking || !request) return;
    update([](TodayPaneState& s) { s.calendarAsking = true; });
    // A refusal is remembered, which turns the hint into the refused text with no button.
    request(guard([this](bool granted) {
        update([&](TodayPaneState& s) {
            s.calendarAsking = false;
            s.calendarDenied = !granted;
        });
    }));
}

void TodayPane::dismissCalendarHint()
{
    // The dismissal lives in the defaults, not in `state_`, so `update` would see no change; the
    // notification is sent directly.
    deps_.defaults.set(std::string(kCalendarHintKey), true);
    changed.notify();
}

void TodayPane::attentionAction()
{
    auto& actions = deps_.model.actions;
    const auto attention = this->attention();
    // Resumes when paused and turns detection on when it is off, each only if its action is wired.
    if (attention == TodayLook::Attention::paused && actions.togglePause) actions.togglePause();
    if (attention == TodayLook::Attention::detectionOff && actions.enableDetection) actions.enableDetection();
}

void TodayPane::connectPhone()
{
    if (deps_.model.actions.openSettings) deps_.model.actions.openSettings(SettingsTab::connections);
}

void TodayPane::dismissPhoneInvite()
{
    if (deps_.model.actions.dismissPhoneInvite) deps_.model.actions.dismissPhoneInvite();
    // The local flag is set even when no action is wired, so the invite goes away either way.
    deps_.model.setPhoneInviteDismissed(true);
}

void TodayPane::dismissReveal()
{
    // Dismisses whichever reveal `reveal` would show right now. A profile ask is dismissed by
    // answering with no value.
    const auto shown = reveal();
    if (!shown) return;
    auto& model = deps_.model;
    const auto call = [](const std::function<void()>& fn) {
        if (fn) fn();
    };
    switch (shown->kind) {
    case TodayLook::Reveal::Kind::session: call(model.dismissSessionReveal); break;
    case TodayLook::Reveal::Kind::rhythm: call(model.dismissRhythmReveal); break;
    case TodayLook::Reveal::Kind::summon: call(model.dismissSummonReveal); break;
    case TodayLook::Reveal::Kind::profile: answerProfile(std::nullopt); break;
    }
}

void TodayPane::answerProfile(const std::optional<std::string>& answer)
{
    auto& model = deps_.model;
    // Answers only when an ask is pending and an answer hook is set.
    if (const auto ask = model.profileAsk(); ask && model.answerProfileAsk) model.answerProfileAsk(*ask, answer);
}

void TodayPane::summonCoach()
{
    if (deps_.model.actions.summonCoach) deps_.model.actions.summonCoach();
}

void TodayPane::openComposer()
{
    // Opens and focuses the composer at once, which also keeps it open during a live session.
    update([](TodayPaneState& s) {
        s.composerOpenedDuringSession = true;
        s.composerFocused = true;
    });
    if (focusComposer) focusComposer();
}

void TodayPane::takeComposerFocus()
{
    // Posted to the queue so focus happens after the current handling. It clears the model's
    // pending flag, and `guard` drops it if the pane is gone.
    deps_.queue.post(guard([this] {
        deps_.model.setComposerFocusPending(false);
        update([](TodayPaneState& s) {
            s.composerOpenedDuringSession = true;
            s.composerFocused = true;
        });
        if (focusComposer) focusComposer();
    }));
}

void TodayPane::setComposerFocused(bool focused)
{
    // Records the focus state the composer reports, without asking for focus.
    update([&](TodayPaneState& s) { s.composerFocused = focused; });
}
