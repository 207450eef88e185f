/*
 * Holds the pane's fixed wording and width alongside a comparable snapshot. of() sets at most one
 * of writing, picking and proposing. Defaulted equality across every member lets the pane skip a
 * redraw when nothing changed.
 */
#pragma once

#include "shaping/DayDumpModel.h"

#include <optional>
#include <string>
#include <vector>

// What the day dump pane shows for the model's state, stage by stage: the
// writing card, the picking card with its slot lines, rows and hint, or the
// proposals with their decision card. A pure description.
struct DayDumpLook {
    // Upper bound on the pane width; laidOutWidth clamps the offered width to it.
    static constexpr double kMaxWidth = 720;
    static constexpr const char* kTitle = "Everything on your plate.";
    static constexpr const char* kRestGoes = "The rest goes with the day. Zelkor never rolls it over to tomorrow.";
    static constexpr const char* kPlaceholder = "However it comes out. Zelkor keeps the few you can finish today.";
    static constexpr const char* kAlreadyOnToday = "Already on today";
    static constexpr const char* kNothingLeft = "Nothing left to decide here. What you kept is on today.";
    static constexpr const char* kAwayTitle = "Away from your screen";
    static constexpr const char* kAwayNote =
        "Zelkor can only hold you to work it can see, so it will not put these forward. Pick one anyway if you want it on today.";
    static constexpr const char* kWatched = "Everything outside this gets watched, not assumed wrong.";
    static constexpr const char* kClickAny = "Click any line to change it. The rest stays.";
    static constexpr const char* kLimit = "Three results are protected today. Capture this with the rest, or finish one to make room.";
    // Interval handed to each ThinkingLine for rotating its phrases.
    static constexpr double kPhraseEvery = 2.4;

    // One tickable item as the row widget draws it. Equality covers the why text, so a changed
    // reason rebuilds the picking card.
    struct Row {
        std::string id;
        std::string text;
        bool picked = false;
        std::optional<std::string> why; // only while picked
        bool operator==(const Row&) const = default;
    };
    struct Writing {
        std::string narrowTitle; // "Capture it" with no slot open
        bool narrowEnabled = false;
        bool backToList = false;
        std::vector<std::string> committed;
        bool illustration = false;
        bool operator==(const Writing&) const = default;
    };
    struct Picking {
        // Each optional line is drawn only when set; of() sets nothingLeft, limit and pickHeader
        // exclusively of one another.
        std::optional<std::string> added;
        std::optional<std::string> say;
        std::optional<std::string> nothingLeft;
        std::optional<std::string> limit;
        std::optional<std::string> pickHeader; // "Pick two"
        std::optional<std::string> count; // "1 of 2 chosen"
        std::optional<std::string> openLine;
        std::vector<Row> rows;
        std::vector<Row> away;
        std::vector<std::string> committed;
        std::optional<std::string> hint;
        // restGoes and narrow are both false when nothing is undecided; narrow also needs an open
        // slot.
        bool restGoes = false;
        bool narrow = false;
        bool narrowEnabled = false;
        bool operator==(const Picking&) const = default;
    };
    struct Proposing {
        // The ids alone decide whether the pane rebuilds the proposal cards; any other change only
        // updates them in place.
        std::vector<std::string> proposalIds;
        bool watched = false;
        bool clickAny = false;
        bool buttonsEnabled = true;
        bool progress = false;
        bool operator==(const Proposing&) const = default;
    };

    DayDumpModel::Stage stage = DayDumpModel::Stage::writing;
    bool busy = false; // the phrases in place of the button row (writing, picking)
    std::optional<Writing> writing;
    std::optional<Picking> picking;
    std::optional<Proposing> proposing;
    // The model's error text; it is set in every stage and drawn below the stage card.
    std::optional<std::string> error;

    bool operator==(const DayDumpLook&) const = default;

    static double laidOutWidth(double offered);
    static std::string pickWord(int slots);
    static DayDumpLook of(const DayDumpModel& dump);
};
