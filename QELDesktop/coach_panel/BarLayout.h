#pragma once

#include "coach_panel/AssistantComposerState.h"
#include "records/NamedRun.h"
#include "shaping/ShapedProposal.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What the coach bar shows, block by block, in the order the card stacks
// them, with the titles, looks and enabled flags of their controls. A pure
// value worked out from the coach model; the bar view only draws it and
// sends presses back, so every decision of the card is tested here.
struct BarLayout {
    enum class Block { composer, sessionSlot, listening, prose, answerChips, pendingAct, results, away, scheduled, proposals, prepare, message };

    static constexpr const char* kPlaceholder = "What's the work?";
    // The prompt while a session is live.
    static constexpr const char* kSessionPlaceholder = "Stuck, done, or something else?";
    static constexpr const char* kDisclaimer = "Your coach is AI. What you say here goes to a model to shape your work.";
    static constexpr const char* kChangedNote = "Marked lines are what Zelkor changed.";
    static constexpr const char* kStartOverNote = "Start over if this still isn\u2019t right.";
    static constexpr const char* kFinishLineNote = "A protected session needs a finish line. Fill in Done when and At least.";
    static constexpr const char* kMoreTime = "Or pick it back up with more time:";
    static constexpr std::array<int, 3> kMoreMinutes{15, 30, 45};
    static constexpr double kChangeWidth = 120;

    struct Listening {
        double level = 0;
        bool blind = false;
        bool operator==(const Listening&) const = default;
    };

    struct Prose {
        enum class Kind { thinking, reply, nothing, disclaimer };
        Kind kind = Kind::disclaimer;
        std::string reply; // the whole reply received so far; shown above the thinking row too
        std::string reasoning; // when not empty, in place of the thinking phrases
        std::vector<std::string> thinkingPhrases;
        std::string elapsed; // "7s" from three seconds on, else empty
        std::vector<std::string> working; // what the coach was given; empty hides the panel
        bool workingExpanded = false;
        bool operator==(const Prose&) const = default;
    };

    struct Chips {
        std::vector<std::string> options;
        bool enabled = true;
        bool operator==(const Chips&) const = default;
    };

    struct Act {
        std::string question;
        std::string confirm;
        bool confirmDanger = false;
        std::string decline;
        bool dangerBorder = false;
        bool enabled = true;
        bool operator==(const Act&) const = default;
    };

    struct ResultLine {
        enum class Kind { done, failed, note };
        std::string text;
        Kind kind = Kind::done;
        bool operator==(const ResultLine&) const = default;
    };
    struct Results {
        std::vector<ResultLine> lines;
        bool undo = false;
        bool enabled = true;
        bool operator==(const Results&) const = default;
    };

    struct Away {
        std::optional<std::string> overLine; // with it, the more-time row shows
        bool operator==(const Away&) const = default;
    };

    struct ProposalRow {
        std::string id;
        std::string title;
        std::string minutes; // "45 min", empty without planned minutes
        bool operator==(const ProposalRow&) const = default;
    };
    struct Proposals {
        enum class Change { changeIt, startOver };
        std::optional<ShapedProposal> card; // exactly one proposal: its editable card
        std::set<std::string> changedFields;
        std::string source;
        std::vector<std::string> observed;
        std::vector<ProposalRow> rows; // two or more: one summary row each
        bool changedNote = false;
        bool actionsEnabled = true;
        bool dimmed = false; // half opacity while busy
        Change change = Change::changeIt;
        bool changeEnabled = true;
        bool startOverNote = false;
        bool finishLineNote = false;
        std::optional<std::string> capacityLine;
    };

    struct Prepare {
        std::vector<NamedRun> opening;
        std::string label; // the opening sentence as plain text, the card's accessible name
        std::optional<std::string> fixable;
        bool enabled = true;
        bool operator==(const Prepare&) const = default;
    };

    struct Message {
        std::string text;
        bool error = false;
        bool operator==(const Message&) const = default;
    };

    std::vector<Block> blocks;
    AssistantComposerState composer;
    std::string input;
    int composerFocus = 0;
    Listening listening;
    bool listeningLine = false; // the live line along the card's top edge
    Prose prose;
    Chips chips;
    Act act;
    Results results;
    Away away;
    Proposals proposals;
    Prepare prepare;
    Message message;

    bool shows(Block block) const;
};
