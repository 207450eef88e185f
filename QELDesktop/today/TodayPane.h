#pragma once

#include "panel/PanelModel.h"
#include "shaping/ComposerProposalsState.h"
#include "shaping/ShapeConversationModel.h"
#include "platform/Signal.h"
#include "records/ZoneDay.h"
#include "session/DayPlanMenu.h"
#include "session/DayPlanRead.h"
#include "today/TodayLook.h"
#include "today/TodayPaneState.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class LocaleFormats;
class UserDefaults;

// The Today pane's logic: its state, the values it derives from the panel
// model and the composer's draft, the description of what shows (`look`),
// the hooks the view calls when the pane appears, leaves or sees a model
// change, and what its buttons and menus do. It draws nothing; the view
// renders `look` and redraws on `changed`.
//
// Main thread. Completions handed to the panel's slots hold the pane
// weakly through `guard_` and do nothing once it is gone.
class TodayPane {
public:
    struct Deps {
        PanelModel& model;
        ShapeConversationModel& shape;
        UserDefaults& defaults;
        const Clock& clock;
        MainQueue& queue;
        std::function<ZoneDay::Zone()> zone;
        const LocaleFormats& locale;
        std::function<bool()> witnessOn = [] { return false; };
        // The composer review's state kept beside the shaping model; none:
        // the view keeps its own.
        ComposerProposalsState* composer = nullptr;
    };

    static constexpr const char* kCalendarHintKey = "zelkor.today.calendarHintDismissed";
    // The latest start a picked time may have: 23:30.
    static constexpr int kLatestStartMinute = 1410;
    static constexpr const char* kPickTimeTooLate = "Pick a time later today, by 23:30.";
    static constexpr double kComposerGap = 24;
    static constexpr const char* kLimitLine = "Three results are protected today. Capture this with the rest, or finish one to make room.";

    explicit TodayPane(Deps deps);
    ~TodayPane();
    TodayPane(const TodayPane&) = delete;
    TodayPane& operator=(const TodayPane&) = delete;

    // ---- Derived values
    std::optional<TodayLook::Attention> attention() const;
    DayPlanRead::Read dayRead() const;
    bool glowing() const;
    bool firstSessionCard() const;
    std::vector<SessionView::Upcoming> listRows() const;
    bool liveSessionOwnsTheWindow() const;
    bool shapingConversationOpen() const;
    std::optional<SupabaseClient::CommitmentRow> resolvedRow(const std::string& id) const;

    // The composer's height cap in a pane `height` high with a day region
    // `dayEssential` high: the day region plus 48, within 40 % and 75 %.
    static double composerCap(double height, double dayEssential);
    // The cap for this pane now: 0 while the composer is collapsed.
    double composerHeight(double height) const;
    // A measured day region; 1 point or less is ignored.
    void reportDayRegion(double height);

    // ---- What shows
    TodayLook look() const;
    std::string greetingTitle() const;
    std::optional<std::string> plannedLine() const;
    std::optional<std::string> clearLine() const;
    std::optional<std::string> scheduleLine(const SessionView::Upcoming& upcoming) const;
    TodayLook::Start startLook(const std::string& commitmentId) const;
    DayPlanMenu::Options planMenu(const std::string& commitmentId) const;
    bool calendarHintDismissed() const;

    // ---- Hooks of the view
    void appeared();
    void disappeared();
    // After any change of the panel model: the change reactions, in order.
    void modelChanged();

    // ---- Actions
    void start(const std::string& commitmentId);
    void open(const std::string& commitmentId);
    // The detail's back button: the column closes.
    void closeDetail();
    void menu(const std::string& commitmentId, TodayLook::MenuItem::Action action);
    void openPickTime();
    void closePickTime();
    void pickTime(const std::string& commitmentId, WallTime date);
    void edit(const std::string& commitmentId);
    void saveEdit(const std::map<std::string, std::string>& fields);
    void deleteEdit();
    void cancelEdit();
    void connectCalendar();
    void dismissCalendarHint();
    void attentionAction();
    void connectPhone();
    void dismissPhoneInvite();
    void dismissReveal();
    void answerProfile(const std::optional<std::string>& answer);
    void summonCoach();
    // The collapsed composer's click: opens it and focuses it.
    void openComposer();
    // Focus on the next turn of the main queue.
    void takeComposerFocus();
    void setComposerFocused(bool focused);

    const TodayPaneState& state() const { return state_; }
    WallTime now() const;
    ZoneDay::Zone zone() const { return deps_.zone(); }
    PanelModel& model() const { return deps_.model; }
    ShapeConversationModel& shape() const { return deps_.shape; }
    const Clock& clock() const { return deps_.clock; }
    MainQueue& queue() const { return deps_.queue; }
    const LocaleFormats& locale() const { return deps_.locale; }
    bool witnessOn() const { return deps_.witnessOn && deps_.witnessOn(); }
    ComposerProposalsState* composerState() const { return deps_.composer; }

    // Announced after the pane's own state changed.
    Signal<> changed;
    // Asks the view to give the composer's field the keyboard focus.
    std::function<void()> focusComposer;

private:
    template <typename Fn>
    auto guard(Fn fn);
    void update(const std::function<void(TodayPaneState&)>& change);
    void placeCaretIfGlowing();
    void openEditor(const SupabaseClient::CommitmentRow& row);
    void finishEdit(const std::optional<std::string>& error, bool deleted);
    TodayLook::NextUp nextUp(const SessionView::Upcoming& upcoming) const;
    TodayLook::ListRow listRow(const SessionView::Upcoming& upcoming) const;
    std::optional<TodayLook::Reveal> reveal() const;
    TodayLook::EmptyDay emptyDay() const;
    std::vector<TodayLook::MenuItem> setAsideItem(const std::string& commitmentId) const;

    Deps deps_;
    TodayPaneState state_;
    // A change reaction's last seen values: none runs for the initial one.
    std::int64_t seenFocusRequest_;
    bool seenGlowing_;
    std::optional<std::string> seenSessionId_;
    // "Edit…" on a commitment only among upcoming waits for its row.
    std::optional<std::string> editWaitingFor_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
