/*
 * Describes, as plain comparable values, everything the proposal review shows. An empty optional
 * means that row is absent, and each nested struct carries only what its row needs to draw.
 * Defaulted equality on every struct lets the view compare a new look with the last one and
 * rebuild its buttons only on a difference. The static helpers expose the rules of() is built
 * from.
 */
#pragma once

#include "shaping/ComposerProposalsState.h"
#include "shaping/ShapeConversationModel.h"

#include <optional>
#include <string>
#include <vector>

// What the composer's proposal review shows for the shaping model and the
// review's state: the hints, the split offer, the extra rows, the decision
// bar and its buttons. A pure description.
struct ComposerProposalsLook {
    // of() sets this guard whenever any proposal's isComplete() is false.
    static constexpr const char* kGuard = "A protected session needs a finish line. Fill in Done when and At least.";
    static constexpr const char* kMarked = "Marked lines are what Zelkor changed.";
    static constexpr const char* kClickAny = "Click any line to change it. The rest stays.";
    static constexpr const char* kWatched = "Everything outside this gets watched, not assumed wrong.";
    static constexpr const char* kSplitLine = "That's the part that fits one sitting.";
    static constexpr const char* kSplitChoice = "Split the whole thing into stages";
    static constexpr const char* kChangePlaceholder = "Say what to change";
    static constexpr const char* kBudgetSpent = "Start over if this still isn\u2019t right.";
    static constexpr const char* kStakeEmpty = "They find out whether you kept it. That is the stake.";
    static constexpr const char* kStakeNamed =
        "They see this commitment and how it went. Zelkor never shows them your apps, your sites or your screen. Anything else, you send yourself.";
    static constexpr const char* kNotInvited = "Named, but not invited yet. They find out nothing until you send the link.";
    static constexpr const char* kAwaitedNote =
        "Only used to tell you, at the end of the month, how much of what you finished was work nobody was chasing you for.";
    static constexpr const char* kInviteYourself = "You invite them yourself, from your own messages.";
    static constexpr const char* kInviteWorking = "Getting the link ready\u2026";

    // The view picks each pill's style, maximum width, object name and decision from its Action.
    enum class Action { commitAndStart, add, extras, startOver };
    struct Button {
        Action action;
        std::string title;
        bool enabled = true;
        // Any change in action, title or enabled makes the button lists unequal and triggers a
        // rebuild.
        bool operator==(const Button&) const = default;
    };
    struct Split {
        bool enabled = true;
        // of() sets 1 normally and 0.5 while the model is shaping.
        double opacity = 1;
        bool operator==(const Split&) const = default;
    };
    struct WitnessRow {
        std::string stake;
        // of() sets notInvited exactly when a non-blank witness name is present.
        bool notInvited = false;
        bool enabled = true;
        bool operator==(const WitnessRow&) const = default;
    };
    struct AwaitedRow {
        // An empty optional means neither answer has been chosen yet.
        std::optional<bool> selected;
        bool enabled = true;
        bool operator==(const AwaitedRow&) const = default;
    };
    struct InviteSheet {
        std::string heading; // "Sam is on this one"
        // Copied from the review state's invite error.
        std::optional<std::string> error;
        bool working = false;
        bool operator==(const InviteSheet&) const = default;
    };
    struct ChangeRow {
        bool fieldEnabled = true;
        bool micEnabled = true;
        // Off unless of() finds the model allows a change and the trimmed text is not empty.
        bool changeEnabled = false;
        bool operator==(const ChangeRow&) const = default;
    };

    std::optional<InviteSheet> invite;
    int cards = 0;
    std::optional<Split> split;
    std::optional<std::string> learned;
    std::optional<WitnessRow> witness;
    std::optional<AwaitedRow> awaited;
    bool marked = false;
    bool clickAny = false;
    bool watched = false;
    bool guard = false;
    std::optional<std::string> capacity;
    std::optional<ChangeRow> change;
    bool budgetSpent = false;
    bool working = false;
    // Elapsed seconds with an "s" suffix, such as "5s", set only while shaping from 3 seconds on.
    std::optional<std::string> seconds;
    // The view lays these out left to right in this order.
    std::vector<Button> buttons;
    // Mirrors adding; when true the view puts a busy indicator after the buttons.
    bool progress = false;

    // Compares the whole look member by member.
    bool operator==(const ComposerProposalsLook&) const = default;

    static bool finishLinesComplete(const ShapeConversationModel& shape);
    static bool addBlocked(const ShapeConversationModel& shape);
    static bool startAfterAdd(const ShapeConversationModel& shape, bool sessionLive);
    static ComposerProposalsLook of(const ShapeConversationModel& shape, const ComposerProposalsState& state, bool sessionLive, bool witnessOn,
        const std::optional<std::string>& learned);
};
