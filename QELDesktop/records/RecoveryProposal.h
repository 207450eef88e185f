/*
 * Turns the reason a user gives for being stuck into one way out. `parse` reads the coach's reply
 * strictly, trims the texts and cuts them to the limits, and marks the result `fromCoach`.
 * `fallback` gives the fixed tip for the reason, with no question. Both start from `defaultKind`,
 * and only a reply that names a kind changes it. `RecoveryStreamSink` holds the callback that
 * receives the move's text while the reply streams in.
 */
#pragma once

#include "platform/StrictJson.h"
#include "platform/Utf8Text.h"
#include "records/StuckReason.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

enum class RecoveryKind { move, pause };

// One way out of being stuck: an action to start on, or a reason to pause.
// Read from the coach's reply, or the fixed tip for the reason when the
// coach gives none.
struct RecoveryProposal {
    // Applied with `Utf8Text::prefix` after trimming, so surrounding blanks never use up the
    // limit.
    static constexpr std::size_t kActionLimit = 200;
    static constexpr std::size_t kQuestionLimit = 160;

    // From `parse`, never empty, because an action that is blank after trimming yields no
    // proposal.
    std::string nextAction;
    // Absent when the reply has none or it is blank after trimming; `fallback` never sets it.
    std::optional<std::string> clarifyingQuestion;
    RecoveryKind kind = RecoveryKind::move;
    // True only for proposals built by `parse`.
    bool fromCoach = false;

    bool operator==(const RecoveryProposal&) const = default;

    // The reply's "proposal" object; none without a usable "nextAction".
    static std::optional<RecoveryProposal> parse(std::string_view data, StuckReason reason);
    static RecoveryProposal fallback(StuckReason reason);
    // Pausing is the way out for a tired or interrupted user.
    static RecoveryKind defaultKind(StuckReason reason);
};

// Receives the proposed move's text while the coach's reply streams in.
struct RecoveryStreamSink {
    std::function<void(const std::string&)> move;
};

inline RecoveryKind RecoveryProposal::defaultKind(StuckReason reason)
{
    return reason == StuckReason::depleted || reason == StuckReason::interruption ? RecoveryKind::pause : RecoveryKind::move;
}

inline std::optional<RecoveryProposal> RecoveryProposal::parse(std::string_view data, StuckReason reason)
{
    // Text that is not JSON, or whose top level is not an object, gives none, which leaves the
    // caller to fall back.
    const auto reply = StrictJson::parse(data);
    if (!reply || !reply->is_object()) return std::nullopt;
    const auto proposal = reply->find("proposal");
    if (proposal == reply->end() || !proposal->is_object()) return std::nullopt;
    const auto action = proposal->find("nextAction");
    if (action == proposal->end() || !action->is_string()) return std::nullopt;
    // An action made only of whitespace counts as missing: "   " trims to "" and returns none.
    const std::string trimmed = Utf8Text::trimmed(action->get<std::string>());
    if (trimmed.empty()) return std::nullopt;

    RecoveryProposal out;
    out.nextAction = Utf8Text::prefix(trimmed, kActionLimit);
    // The question is optional; a non-string or blank value is dropped rather than failing the
    // parse.
    if (const auto question = proposal->find("clarifyingQuestion"); question != proposal->end() && question->is_string()) {
        const std::string text = Utf8Text::trimmed(question->get<std::string>());
        if (!text.empty()) out.clarifyingQuestion = Utf8Text::prefix(text, kQuestionLimit);
    }
    // The default is set first and the reply's "kind" overrides it only for exactly "move" or
    // "pause". For a depleted user, "Pause", a number or no key all keep pause.
    out.kind = defaultKind(reason);
    if (const auto kind = proposal->find("kind"); kind != proposal->end() && kind->is_string()) {
        if (*kind == "move") out.kind = RecoveryKind::move;
        if (*kind == "pause") out.kind = RecoveryKind::pause;
    }
    out.fromCoach = true;
    return out;
}

inline RecoveryProposal RecoveryProposal::fallback(StuckReason reason)
{
    const char* text = "";
    switch (reason) {
    case StuckReason::unclearNextStep: text = "Write the very next physical step in one line, then do only that."; break;
    case StuckReason::tooLarge: text = "Cut the scope to the smallest version that still counts, and start there."; break;
    case StuckReason::needInfo: text = "Note exactly what you’re missing, then go get only that one thing."; break;
    case StuckReason::avoiding: text = "Set a 5-minute timer and do the ugliest part first. You can stop after."; break;
    case StuckReason::cantDecide: text = "Pick what you’d choose with 10 seconds to answer; you can adjust later."; break;
    case StuckReason::depleted: text = "Stop the clock and take a real break. Come back to this when you have something to give it."; break;
    case StuckReason::interruption: text = "Note where you were so you can pick it up, then pause and deal with the interruption."; break;
    case StuckReason::other: text = "Name the smallest next move you could make in 2 minutes, and make it."; break;
    }
    // Positional fields: the tip, no question, the reason's default kind, and not from the coach.
    return RecoveryProposal{text, std::nullopt, defaultKind(reason), false};
}
