#pragma once

#include "drift/StuckFlow.h"
#include "kit/Palette.h"
#include "panel/PanelModel.h"
#include "records/SessionView.h"
#include "session/SessionUI.h"
#include "today/SessionPlateLook.h"

#include <optional>
#include <string>
#include <vector>

// What the coach card's running-session block shows, from the live
// session, the panel's published values and the stuck flow. Pure.
namespace CoachSessionLook {

using Active = SessionView::Active;

inline constexpr const char* kDetailsTitle = "Session details";
inline constexpr const char* kPhoneLine = "Start this session on your phone.";
inline constexpr const char* kFinish = "Finish\u2026";
inline constexpr const char* kQuestion = "What\u2019s pulling you off?";
inline constexpr const char* kNotePrompt = "What's actually in the way? (optional)";
inline constexpr const char* kThinking = "Finding your next move\u2026";
inline constexpr const char* kYourMove = "Your move";
inline constexpr const char* kOffline = "Coach is offline: a rules-based nudge.";
inline constexpr int kControlMax = 148;
inline constexpr int kFinishWidth = 120;

// Whether the live session shown as `shown` (none: no card on screen yet)
// is now another one.
inline bool sessionChanged(const std::optional<std::string>& shown, const std::string& next) { return shown && *shown != next; }
// The stuck card replaces the step and the controls.
bool showsStuck(const std::string& state);

struct Strip {
    SessionUI::Ink badge;
    std::string reading; // an en dash without a live clock
    std::optional<std::string> word;
    Palette::Color readingInk = Palette::Color::text2;
    bool ticks = true; // redrawn every second; a paused clock stands still
    bool operator==(const Strip&) const = default;
};
Strip strip(const Active& active, WallTime now);

struct Control {
    SessionControl control = SessionControl::pause;
    std::string label;
    SessionPlateLook::PillStyle style = SessionPlateLook::PillStyle::secondary;
    bool operator==(const Control&) const = default;
};
struct Controls {
    std::vector<Control> quick;
    bool finish = false;
    bool phoneLine = false;
    bool operator==(const Controls&) const = default;
};
Controls controls(const std::string& state);

struct Details {
    std::optional<std::string> doneWhen;
    std::optional<std::string> witnessLine;
    std::optional<std::string> contextLine;
    bool operator==(const Details&) const = default;
};
Details details(const Active& active, bool witnessOn, const std::optional<PanelModel::WorkspaceLive>& live);

// The stuck reason pill's label.
std::string pillLabel(StuckReason reason);

struct Pill {
    StuckReason reason = StuckReason::other;
    std::string label;
    bool on = false;
    bool operator==(const Pill&) const = default;
};
struct Stuck {
    std::vector<Pill> pills;
    bool pillsEnabled = true;
    bool noteEnabled = true;
    enum class Coach { none, thinking, move };
    Coach coach = Coach::none;
    std::optional<RecoveryProposal> move;
    bool offline = false;
    std::optional<std::string> error;
    std::string action;
    bool actionEnabled = true;
    std::optional<std::string> ask; // shown when there is something to ask
    bool askEnabled = true;
    bool operator==(const Stuck&) const = default;
};
Stuck stuck(const StuckFlow& flow, const Active& active);

} // namespace CoachSessionLook
