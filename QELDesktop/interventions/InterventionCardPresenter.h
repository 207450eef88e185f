#pragma once

#include "interventions/InterventionCardModel.h"
#include "kit/Palette.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

// Everything the intervention card shows, decided from the coach model's
// published state: which one section is up, its lines with their sizes and
// inks, its buttons with their looks and the action each one asks for, the
// header dots, the border and the accessibility label. The card widget
// draws this record and nothing else. Pure.
namespace InterventionCardPresenter {

// In order of priority; `none` leaves the header row alone.
enum class Section { none, drift, workspaceAsk, overAsk, stillThere, guidedNote, ack };

// 15 points for a section's first line, 13 for body lines, 12 for small ones.
enum class TextSize { first, body, small };

struct Line {
    std::string text;
    TextSize size = TextSize::body;
    Palette::Color ink = Palette::Color::text2;
    bool semibold = false;
    std::string accessibleLabel; // empty: the text itself
    bool operator==(const Line&) const = default;
};

// What a button asks of the model.
struct Action {
    enum class Kind {
        driftChoose,
        answerAlways,
        answerWorkspaceAsk,
        stopAskingWorkspace,
        answerOver,
        answerOverLand,
        answerOverKeepGoing,
        stillThereYes,
        gotItGuidedNote,
    };
    Kind kind = Kind::driftChoose;
    DriftChoice::Kind choice = DriftChoice::Kind::back; // driftChoose
    bool yes = false; // answerAlways
    WorkspaceCandidateDecision decision = WorkspaceCandidateDecision::dismissed; // answerWorkspaceAsk
    int minutes = 0; // answerOver
    bool operator==(const Action&) const = default;
};

struct Button {
    enum class Look { instrument, quiet };
    enum class Style { live, accent, secondary }; // instrument buttons only
    Look look = Look::instrument;
    Style style = Style::secondary;
    std::string title;
    Action action;
    std::string accessibleLabel; // empty: the title
    std::string help; // a tooltip line
    bool operator==(const Button&) const = default;
};

// A centred group of buttons, top to bottom: an optional row side by side,
// then one button per line, then the rest in a row that stacks when it
// does not fit.
struct Buttons {
    std::vector<Button> row;
    std::vector<Button> stack;
    std::vector<Button> fitRow;
    bool enabled = true;
    bool operator==(const Buttons&) const = default;
};

// The drift conversation: the composer, then the listening panel, the
// thinking line or the coach's reply.
struct Conversation {
    bool listening = false;
    bool blind = false; // the listening panel's recording-only form
    double level = 0;
    bool thinking = false;
    std::string reasoning; // shown while thinking, when not empty
    std::vector<std::string> phrases; // else these, one at a time
    std::string reply; // shown in the other phases when not empty
    bool operator==(const Conversation&) const = default;
};

using Block = std::variant<Line, Conversation, Buttons>;

struct Card {
    Section section = Section::none;
    bool dots = false; // the header's thinking dots
    bool firm = false; // a firm drift: the wider card and a drift-coloured border
    std::string accessibleLabel; // the column's; empty without a drift
    std::string sectionLabel; // one accessible element for the section; empty: none
    std::vector<Block> blocks; // the section's children, top to bottom
    bool operator==(const Card&) const = default;
};

Section section(const InterventionCardModel& model);
Card present(const InterventionCardModel& model);

// The card's own line of a drift beat: the title and body of the confirm
// step while confirming, else of the offer, the non-empty ones joined by a
// blank.
std::string announceLine(const DriftBeat& beat);

// Runs a button's action on the model. The still-there answer is the
// card's own: it does nothing once the question is gone, so a second
// press changes nothing.
void perform(InterventionCardModel& model, const Action& action);

} // namespace InterventionCardPresenter
