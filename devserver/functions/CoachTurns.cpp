#include "functions/CoachTurns.h"

#include "Ids.h"
#include "JsonRead.h"
#include "db/Database.h"
#include "functions/Brain.h"
#include "platform/Utf8Text.h"
#include "session/DayPlan.h"
#include "session/ProfileState.h"
#include "session/SessionStore.h"

#include <algorithm>

namespace {

// The last words the user said in the transcript.
std::string lastUserText(const Json& body)
{
    const auto it = body.find("turns");
    if (it == body.end() || !it->is_array()) return {};
    for (auto turn = it->rbegin(); turn != it->rend(); ++turn) {
        if (turn->is_object() && JsonRead::string(*turn, "role") == "user") return Utf8Text::trimmed(JsonRead::string(*turn, "text").value_or(""));
    }
    return {};
}

bool declared(const Json& body, const std::string& verb)
{
    const auto it = body.find("coachVerbs");
    if (it == body.end()) return false;
    const auto verbs = JsonRead::asStrings(*it).value_or(std::vector<std::string>{});
    return std::find(verbs.begin(), verbs.end(), verb) != verbs.end();
}

// A leading command word and the intent it stands for.
std::optional<Json> command(const std::vector<std::string>& words, const std::string& text)
{
    if (words.empty()) return std::nullopt;
    const auto first = Utf8Text::lowercased(words[0]);
    if (first == "pause") {
        Json intent{{"type", "pause"}};
        const auto rest = Utf8Text::trimmed(text.substr(std::min(text.size(), text.find(words[0]) + words[0].size())));
        if (!rest.empty()) intent["reason"] = rest;
        return intent;
    }
    if (first == "resume") return Json{{"type", "resume"}};
    if (first == "finish" || first == "done") return Json{{"type", "finish"}, {"outcome", "done"}};
    if (first == "stuck") return Json{{"type", "stuck"}};
    if (first == "next") return Json{{"type", "next_move"}};
    if (first == "extend") {
        Json intent{{"type", "extend"}};
        if (words.size() > 1) {
            if (const auto minutes = JsonRead::asInteger(Json::parse(words[1], nullptr, false))) intent["minutes"] = *minutes;
        }
        return intent;
    }
    return std::nullopt;
}

Json proposalFrom(const std::string& text)
{
    return Json{{"title", Utf8Text::prefix(text, CoachTurns::kTitleLength)},
        {"outcomeStatement", text},
        {"definitionOfDone", "Done when this is finished: " + text},
        {"minimumProgress", "A first pass at it"},
        {"firstAction", "Open what you need and write the first line"},
        {"plannedMinutes", 25},
        {"expectedApps", Json::array()},
        {"expectedWebsites", Json::array()},
        {"sourceText", text}};
}

// The coach's words grow word by word before the final frame.
std::vector<Json> framesFor(const std::string& say)
{
    std::vector<Json> frames{Json{{"t", "thinking"}, {"v", "Applying the local rules"}}};
    for (size_t end = say.find(' ');; end = say.find(' ', end + 1)) {
        frames.push_back(Json{{"t", "say"}, {"v", say.substr(0, end)}});
        if (end == std::string::npos) break;
    }
    return frames;
}

} // namespace

void CoachTurns::registerWith(Brain& brain)
{
    brain.add("assistant_turn", [this](const BrainCall& call) { return turn(call); });
}

std::int64_t CoachTurns::nextTurnId(const std::string& userId)
{
    auto statement = db_.prepare("SELECT MAX(CAST(turn_id AS INTEGER)) FROM messages WHERE user_id = ?");
    statement.bind(1, userId);
    std::int64_t last = 0;
    if (statement.step()) last = statement.optInteger(0).value_or(0);
    return last + 1;
}

void CoachTurns::keep(const std::string& userId, const std::string& role, const std::string& text, std::int64_t turnId, std::int64_t nowMs)
{
    db_.prepare("INSERT INTO messages (id, user_id, role, text, turn_id, created_at) VALUES (?, ?, ?, ?, ?, ?)")
        .bindAll({Ids::make(), userId, role, text, std::to_string(turnId), nowMs})
        .run();
}

BrainReply CoachTurns::turn(const BrainCall& call)
{
    const auto& userId = call.caller.userId;
    BrainReply reply;
    const Json profile = profiles_.read(userId);
    const Json* prefs = JsonRead::object(profile, "prefs");
    if (prefs && JsonRead::boolean(*prefs, "aiEnabled") == false) {
        reply.body = Json{{"source", "coach_off"}, {"say", ""}};
        return reply;
    }
    const auto text = lastUserText(call.body);
    const auto words = Utf8Text::words(text);
    Json& body = reply.body;
    std::string say;

    if (auto intent = command(words, text)) {
        const std::string verb = (*intent)["type"];
        std::optional<std::string> refusal;
        if (!declared(call.body, verb)) refusal = "not_declared";
        else if (!sessions_.latestOpen(userId)) refusal = "not_open";
        else if (verb == "extend" && (!intent->contains("minutes") || (*intent)["minutes"] < 1 || (*intent)["minutes"] > 120)) refusal = "bad_value";
        if (refusal) {
            body["dropped"] = Json::array({{{"type", verb}, {"reason", *refusal}}});
            say = "Command rule: \"" + verb + "\" was not carried out (" + *refusal + ").";
        } else {
            body["intents"] = Json::array({*intent});
            say = "Command rule: \"" + verb + "\".";
        }
    } else if (words.size() >= kProposalWords) {
        const auto slots = DayPlan::slotsLeft(plan_.rows(userId, call.today).size());
        body["slotsLeft"] = slots;
        if (slots == 0) {
            body["dropped"] = Json::array({{{"type", "add_commitment"}, {"reason", "cap"}}});
            say = "Proposal rule: today is full, so nothing was proposed.";
        } else {
            body["proposal"] = proposalFrom(text);
            say = "Proposal rule: one commitment made from your words.";
        }
    } else {
        body["ask"] = "What result do you want from this?";
        body["options"] = Json::array({"A first draft", "Send it today", "A plan for it", "Something else"});
        say = "Question rule: fewer than four words, so a question.";
    }

    const auto turnId = nextTurnId(userId);
    body["say"] = say;
    body["turnId"] = turnId;
    if (!text.empty()) keep(userId, "user", text, turnId, call.nowMs);
    keep(userId, "coach", say, turnId, call.nowMs);
    reply.leadFrames = framesFor(say);
    return reply;
}
