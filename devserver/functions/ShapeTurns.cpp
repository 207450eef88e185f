/*
 * Answers `shape_turn` by rules, from the last user turn and the number of coach or assistant
 * turns in the transcript. The reply always carries today's free plan slots and whether the cap is
 * reached, is marked as fallback when the account's AI switch is off, and is then either a
 * question, a two-part plan or one proposal. Its "say" line is turned into frames by
 * CoachTurns::framesFor.
 */
#include "functions/ShapeTurns.h"

#include "JsonRead.h"
#include "functions/Brain.h"
#include "functions/CoachTurns.h"
#include "http/ApiError.h"
#include "platform/Utf8Text.h"
#include "session/DayPlan.h"
#include "session/ProfileState.h"

void ShapeTurns::registerWith(Brain& brain)
{
    brain.add("shape_turn", [this](const BrainCall& call) { return turn(call); });
}

BrainReply ShapeTurns::turn(const BrainCall& call)
{
    const Json* turns = JsonRead::array(call.body, "turns");
    if (!turns) throw ApiError::badField("turns");
    // A missing scope counts as "free"; any value other than "free" or "one_result" is refused.
    const auto scope = JsonRead::string(call.body, "scope").value_or("free");
    if (scope != "free" && scope != "one_result") throw ApiError::badField("scope");

    std::string text;
    std::int64_t asked = 0;
    for (const auto& turn : *turns) {
        if (!turn.is_object()) throw ApiError::badField("turns");
        const auto role = JsonRead::string(turn, "role");
        // A later user turn replaces an earlier one, so only the last user text is judged.
        if (role == "user") text = Utf8Text::trimmed(JsonRead::string(turn, "text").value_or(""));
        else if (role == "coach" || role == "assistant") ++asked;
    }
    // With kQuestions at 2, two coach turns already asked leave 0, and more never go below 0.
    const auto questionsLeft = std::max<std::int64_t>(0, kQuestions - asked);
    const auto slots = DayPlan::slotsLeft(plan_.rows(call.caller.userId, call.today).size());

    Json body{{"slotsLeft", slots}, {"capReached", slots == 0}};
    if (!ProfileState::aiEnabled(profiles_.read(call.caller.userId))) body["source"] = "fallback";
    // An empty text always takes the question branch, even when no questions remain; it then gets
    // the rule line and no question.
    if (Utf8Text::words(text).size() < kAskBelowWords && (questionsLeft > 0 || text.empty())) {
        body["say"] = "Question rule: fewer than three words, so a question.";
        if (questionsLeft > 0) {
            body["ask"] = "What result do you want from this?";
            body["options"] = Json::array({"A first draft", "Send it today", "A plan for it", "Something else"});
            body["questionsLeft"] = questionsLeft - 1;
        }
    } else {
        // Only the first " and " splits, so "write intro and send invoice" gives "write intro" and
        // "send invoice"; the 5 skipped bytes are the length of " and ".
        const auto joint = Utf8Text::lowercased(text).find(" and ");
        if (scope == "free" && joint != std::string::npos) {
            const auto first = Utf8Text::trimmed(text.substr(0, joint));
            const auto second = Utf8Text::trimmed(text.substr(joint + 5));
            if (!first.empty() && !second.empty()) {
                body["plan"] = Json::array({CoachTurns::proposalFrom(first), CoachTurns::proposalFrom(second)});
                body["say"] = "Plan rule: two commitments, one for each part.";
            }
        }
        // A one_result scope, no joint, or an empty part on either side of it falls back to a
        // single proposal from the whole text.
        if (!body.contains("plan")) {
            body["proposal"] = CoachTurns::proposalFrom(text);
            body["say"] = "Proposal rule: one commitment made from your words.";
        }
    }
    return {body, CoachTurns::framesFor(body["say"])};
}
