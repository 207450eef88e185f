#pragma once

#include "drift/StuckFlow.h"
#include "kit/Palette.h"
#include "panel/PanelModel.h"
#include "records/MoveLoop.h"
#include "records/SessionView.h"
#include "session/SessionControl.h"
#include "session/SessionUI.h"
#include "store/MacStatus.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// What the live session plate shows for one moment: which rows are present
// and every text, colour and enabled flag in them. Pure functions of the
// live session, the panel's published values and the stuck flow; the plate's
// widgets only draw it, so two equal looks draw the same plate.
namespace SessionPlateLook {

using Active = SessionView::Active;

enum class Card { none, stuck, recovering, stall, misestimated };
enum class Controls { pills, phoneLine, none };
enum class PillStyle { primary, secondary, ghost };

inline constexpr int kControlPillMax = 160;
inline constexpr int kFinishWidth = 132;
inline constexpr const char* kFinish = "Finish\u2026";
inline constexpr const char* kPhoneLine = "Start this session on your phone.";
inline constexpr const char* kDetailsTitle = "Session details";
inline constexpr const char* kNothingCaught = "Nothing caught yet";
inline constexpr const char* kWorkingOut = "Working out the next move\u2026";
inline constexpr const char* kNextStep = "Next step";
inline constexpr std::array<int, 3> kExtensions{15, 30, 45};

// What the plate reads of the panel model, gathered so a table can state it.
struct Inputs {
    Active active;
    bool stallOffer = false;
    bool overtime = false;
    std::int64_t drifts = 0;
    std::optional<PanelModel::WorkspaceLive> workspaceLive;
    std::optional<std::string> addableLabel;
    std::optional<std::string> workspaceNotice;
    bool witnessOn = false;

    static Inputs from(const PanelModel& model, const Active& active, bool witnessOn);
};

struct Pill {
    SessionControl control = SessionControl::pause;
    std::string title;
    PillStyle style = PillStyle::secondary;
    bool operator==(const Pill&) const = default;
};

struct Details {
    std::optional<std::string> doneWhen;
    std::optional<std::string> witnessLine;
    std::optional<std::string> contextLine;
    bool contextEditable = false; // a commitment to open in History
    bool inspector = false;
    bool operator==(const Details&) const = default;
};

struct Plate {
    SessionUI::Ink badge;
    std::string mode;
    std::string outcome;
    bool stepLine = true;
    std::optional<std::string> question; // "Is … part of the work?"
    std::optional<std::string> notice;
    Card card = Card::none;
    Controls controls = Controls::none;
    std::vector<Pill> pills;
    bool finish = false;
    // The details row and its footer.
    std::optional<std::string> summary;
    std::string footer;
    Palette::Color shield = Palette::Color::text4;
    Details details;
    bool operator==(const Plate&) const = default;
};

Plate plate(const Inputs& in);
// Which card shows: stuck, recovering, the stall check, the overrun, or none.
Card card(const std::string& state, bool stallOffer, bool overtime);
// Places in the session's workspace: the live names once each (ignoring
// case), else every expected app and site.
int workspaceCount(const Active& active, const std::optional<PanelModel::WorkspaceLive>& live);

// ---- The clock row
struct Clock {
    std::string reading;
    std::string word;
    Palette::Color ink = Palette::Color::live;
    std::optional<double> fraction;
    bool over = false;
    std::optional<std::string> timeIn;
    std::optional<std::string> note;
    bool operator==(const Clock&) const = default;
};
Clock clock(const Active& active, WallTime now);
// The row ticks only while the session runs; paused, it is drawn once.
inline bool clockTicks(const Active& active) { return !active.isPaused(); }

// ---- The step line
struct StepLine {
    enum class Kind { none, standing, empty };
    std::optional<std::string> label; // "First move" or "Right now"
    Kind kind = Kind::none;
    std::string text;
    bool busy = false;
    bool nextStep = false; // the "Next step" choice shows
    std::optional<std::string> notice;
    std::optional<MoveLoop::Standing> standing;
    bool operator==(const StepLine&) const = default;
};
StepLine stepLine(const Active& active, bool completingMove, const std::optional<std::string>& moveNotice);

// ---- The stuck and recovering cards
struct Chip {
    StuckReason reason = StuckReason::other;
    std::string label;
    bool selected = false;
    bool operator==(const Chip&) const = default;
};
struct StuckCard {
    std::vector<Chip> chips;
    bool chipsEnabled = true;
    bool noteEnabled = true;
    std::optional<std::string> ask; // the ask pill's title, when it shows
    bool askEnabled = true;
    enum class Coach { none, thinking, move };
    Coach coach = Coach::none;
    std::optional<RecoveryProposal> move;
    bool offline = false;
    std::optional<std::string> error;
    std::string action;
    bool actionEnabled = true;
    bool operator==(const StuckCard&) const = default;
};
StuckCard stuckCard(const StuckFlow& flow, const Active& active);

struct RecoveringCard {
    std::optional<std::string> error;
    bool resumeEnabled = true;
    bool operator==(const RecoveringCard&) const = default;
};
RecoveringCard recoveringCard(const StuckFlow::State& flow);

// ---- The stuck hint
// The planned span in whole minutes, halves away from zero; none without
// both ends or for a span that is not positive.
std::optional<int> committedMinutes(const Active& active);
bool stuckHintDue(const MacStatus& status, PanelModel::Section section);

} // namespace SessionPlateLook
