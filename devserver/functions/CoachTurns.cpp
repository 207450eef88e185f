/*
 * Answers assistant_turn with fixed local rules and records client outcomes through coach_results.
 * A turn takes the last user text and tries these in order: a day-dump edit, a chain of commands
 * joined by " then ", a commitment proposal for longer text, or a clarifying question. A command
 * becomes an intent only when the client listed its verb in coachVerbs and its checks pass. Each
 * answered turn gets the next numeric turn id, and the user's words and the coach's say are both
 * stored in messages under it; coach_results accepts results only for an id stored there. The say
 * is also cut into growing stream frames.
 */
#include "functions/CoachTurns.h"

#include "Ids.h"
#include "JsonRead.h"
#include "db/Database.h"
#include "functions/Brain.h"
#include "functions/DayDumpActions.h"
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
    // A missing or non-array "turns" gives empty text.
    if (it == body.end() || !it->is_array()) return {};
    // The walk goes back from the end, so the latest user turn wins; a user turn without text
    // gives an empty string.
    for (auto turn = it->rbegin(); turn != it->rend(); ++turn) {
        if (turn->is_object() && JsonRead::string(*turn, "role") == "user") return Utf8Text::trimmed(JsonRead::string(*turn, "text").value_or(""));
    }
    return {};
}

bool declared(const Json& body, const std::string& verb)
{
    const auto it = body.find("coachVerbs");
    if (it == body.end()) return false;
    // A "coachVerbs" value that is not a list of strings declares nothing.
    const auto verbs = JsonRead::asStrings(*it).value_or(std::vector<std::string>{});
    return std::find(verbs.begin(), verbs.end(), verb) != verbs.end();
}

// One command of a turn: the intent a leading command word stands for, or
// why it cannot be carried out before it is even declared.
struct Command {
    Json intent;
    std::optional<std::string> refusal;
};

// What follows the first `count` words of `text`, trimmed.
std::string restAfter(const std::string& text, const std::vector<std::string>& words, std::size_t count)
{
    std::size_t at = 0;
    // Each word is looked for after the end of the one before it, so repeated words match in
    // order. With "pause lunch break" and a count of 1 the search ends at 5, leaving "lunch
    // break".
    for (std::size_t i = 0; i < count && i < words.size(); ++i) at = text.find(words[i], at) + words[i].size();
    // min keeps substr within the text.
    return Utf8Text::trimmed(text.substr(std::min(text.size(), at)));
}

std::optional<std::int64_t> number(const std::vector<std::string>& words, std::size_t index)
{
    if (index >= words.size()) return std::nullopt;
    // The word is parsed as JSON without throwing, so only a word that reads as an integer, such
    // as "45", gives a number.
    return JsonRead::asInteger(Json::parse(words[index], nullptr, false));
}

// The session verbs, and the verbs that name a commitment by its place on
// today's plan, counted from 1 ("aside 2", "length 1 45", "delete 3").
std::optional<Command> command(const std::string& text, const std::vector<CommitmentStore::Row>& today)
{
    const auto words = Utf8Text::words(text);
    if (words.empty()) return std::nullopt;
    // Verbs match in any letter case; the other words keep theirs.
    const auto first = Utf8Text::lowercased(words[0]);
    if (first == "pause") {
        Json intent{{"type", "pause"}};
        if (const auto reason = restAfter(text, words, 1); !reason.empty()) intent["reason"] = reason;
        return Command{intent};
    }
    if (first == "resume") return Command{Json{{"type", "resume"}}};
    if (first == "finish" || first == "done") return Command{Json{{"type", "finish"}, {"outcome", "done"}}};
    if (first == "stuck") return Command{Json{{"type", "stuck"}}};
    if (first == "next") return Command{Json{{"type", "next_move"}}};
    if (first == "extend") {
        Json intent{{"type", "extend"}};
        if (const auto minutes = number(words, 1)) intent["minutes"] = *minutes;
        return Command{intent};
    }

    static const std::vector<std::pair<std::string, std::string>> kPlaced = {{"start", "start_session"}, {"aside", "set_aside"},
        {"back", "put_back"}, {"mark", "mark_done"}, {"reopen", "reopen"}, {"delete", "delete_commitment"}, {"repeat", "repeat_commitment"},
        {"length", "set_length"}, {"move", "reorder_commitment"}, {"at", "reschedule"}, {"edit", "edit_commitment"}};
    const auto verb = std::find_if(kPlaced.begin(), kPlaced.end(), [&](const auto& entry) { return entry.first == first; });
    if (verb == kPlaced.end()) return std::nullopt;
    const auto place = number(words, 1);
    if (!place) return std::nullopt; // words, not a command
    Command out{Json{{"type", verb->second}}};
    // A place below 1 or past the end of the plan still counts as a command. It is refused as
    // not_found, so the turn reports it instead of falling to a proposal.
    if (*place < 1 || std::size_t(*place) > today.size()) {
        out.refusal = "not_found";
        return out;
    }
    // Places count from 1: "aside 2" names today[1].
    out.intent["commitmentId"] = today[std::size_t(*place - 1)].id;
    if (first == "start") {
        // "start 2 focus" or "start 2 as_is" chooses how the workspace opens;
        // a bare start leaves it to the user's prepare card.
        if (words.size() > 2) {
            const auto mode = Utf8Text::lowercased(words[2]);
            if (mode == "focus" || mode == "as_is") out.intent["mode"] = mode;
        }
    } else if (first == "length") {
        // "length 1 45" sets 45 minutes on the first commitment; a missing or non-numeric length
        // is refused as bad_value.
        if (const auto minutes = number(words, 2)) out.intent["minutes"] = *minutes;
        else out.refusal = "bad_value";
    } else if (first == "move") {
        // The position is sent counted from 0: "move 3 1" moves the third commitment to position
        // 0.
        if (const auto to = number(words, 2); to && *to >= 1) out.intent["position"] = *to - 1;
        else out.refusal = "bad_value";
    } else if (first == "at") {
        // The time word is passed on as written, with no check here.
        if (words.size() > 2) out.intent["plannedAt"] = words[2];
        else out.refusal = "bad_value";
    } else if (first == "edit") {
        if (words.size() > 2) {
            out.intent["field"] = words[2];
            // "edit 1 title Write the report" gives field "title" and value "Write the report".
            out.intent["value"] = restAfter(text, words, 3);
        } else {
            out.refusal = "bad_value";
        }
    }
    return out;
}

// A turn's commands, joined by " then ": at most `limit` of them, and the
// rest of the text, unsplit, as one piece more when there is more.
std::vector<std::string> commandTexts(const std::string& text, std::size_t limit)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    static const std::string kThen = " then ";
    const auto lower = Utf8Text::lowercased(text);
    // Matching runs on a lowercased copy, so " Then " also splits, while the pieces are cut from
    // the original text. The loop stops after `limit` pieces: with a limit of 3, "a then b then c
    // then d then e" gives a, b, c and "d then e".
    for (auto at = lower.find(kThen); at != std::string::npos && out.size() < limit; at = lower.find(kThen, from)) {
        out.push_back(Utf8Text::trimmed(text.substr(from, at - from)));
        from = at + kThen.size();
    }
    // The last piece, or the whole text when there is no " then ", is always added.
    out.push_back(Utf8Text::trimmed(text.substr(from)));
    return out;
}

bool needsOpenSession(const std::string& verb)
{
    // These verbs act on the running session, so the turn refuses them while none is open.
    return verb == "pause" || verb == "resume" || verb == "finish" || verb == "stuck" || verb == "next_move" || verb == "extend";
}

} // namespace

Json CoachTurns::proposalFrom(const std::string& text)
{
    // The title is a prefix of the text kTitleLength long. The other fields are fixed starting
    // values, and the full text is kept as both the outcome and the source.
    return Json{{"title", Utf8Text::prefix(text, kTitleLength)},
        {"outcomeStatement", text},
        {"definitionOfDone", "Done when this is finished: " + text},
        {"minimumProgress", "A first pass at it"},
        {"firstAction", "Open what you need and write the first line"},
        {"plannedMinutes", 25},
        {"expectedApps", Json::array()},
        {"expectedWebsites", Json::array()},
        {"sourceText", text}};
}

std::vector<Json> CoachTurns::framesFor(const std::string& say)
{
    std::vector<Json> frames{Json{{"t", "thinking"}, {"v", "Applying the local rules"}}};
    // Each frame holds the whole say so far, so their count is what bounds
    // their size: the cuts are every `step`-th space.
    std::vector<std::size_t> spaces;
    for (auto at = say.find(' '); at != std::string::npos; at = say.find(' ', at + 1)) spaces.push_back(at);
    // With 10 spaces and a limit of 4 frames, step is 3, and the cuts fall at the 3rd, 6th and 9th
    // spaces, giving three partial frames. The +1 keeps step above zero and the number of partial
    // frames below kMaxSayFrames.
    const std::size_t step = spaces.size() / kMaxSayFrames + 1;
    for (std::size_t i = step - 1; i < spaces.size(); i += step) frames.push_back(Json{{"t", "say"}, {"v", say.substr(0, spaces[i])}});
    // The last frame always holds the whole say, even when it has no spaces.
    frames.push_back(Json{{"t", "say"}, {"v", say}});
    return frames;
}

void CoachTurns::registerWith(Brain& brain)
{
    brain.add("assistant_turn", [this](const BrainCall& call) { return turn(call); });
    brain.add("coach_results", [this](const BrainCall& call) { return results(call); });
}

std::int64_t CoachTurns::nextTurnId(const std::string& userId)
{
    // Turn ids are stored as text, and casting them to integers makes the maximum numeric, so "10"
    // beats "9".
    auto statement = db_.prepare("SELECT MAX(CAST(turn_id AS INTEGER)) FROM messages WHERE user_id = ?");
    statement.bind(1, userId);
    std::int64_t last = 0;
    // A user with no messages gets NULL here, so their first turn is 1.
    if (statement.step()) last = statement.optInteger(0).value_or(0);
    return last + 1;
}

bool CoachTurns::issued(const std::string& userId, const std::string& turnId)
{
    auto statement = db_.prepare("SELECT 1 FROM messages WHERE user_id = ? AND turn_id = ? LIMIT 1");
    statement.bind(1, userId);
    statement.bind(2, turnId);
    return statement.step();
}

BrainReply CoachTurns::results(const BrainCall& call)
{
    BrainReply reply;
    const auto& userId = call.caller.userId;
    std::optional<std::string> turnId = JsonRead::string(call.body, "turnId");
    if (!turnId) {
        // An integer turnId becomes its decimal text, so it matches the stored form.
        if (const auto number = JsonRead::integer(call.body, "turnId")) turnId = std::to_string(*number);
    }
    const auto it = call.body.find("results");
    std::int64_t kept = 0;
    // Results are kept only for a turn this user was actually given; otherwise the call stores
    // nothing and still replies ok.
    if (turnId && !turnId->empty() && it != call.body.end() && it->is_array() && issued(userId, *turnId)) {
        for (const auto& result : *it) {
            // At most kMaxResults rows are kept per call, and skipped entries do not count toward
            // it.
            if (kept == kMaxResults) break;
            if (!result.is_object()) continue;
            const auto type = JsonRead::string(result, "type");
            const auto ok = JsonRead::boolean(result, "ok");
            // An entry is skipped when it lacks a non-empty type within kTypeLength or a boolean
            // ok.
            if (!type || type->empty() || Utf8Text::length(*type) > kTypeLength || !ok) continue;
            auto error = JsonRead::string(result, "error");
            if (error) *error = Utf8Text::prefix(*error, kErrorLength);
            // A row the table already holds is ignored instead of failing the call.
            db_.prepare("INSERT OR IGNORE INTO coach_results (user_id, turn_id, type, ok, error, created_at) VALUES (?, ?, ?, ?, ?, ?)")
                .bindAll({userId, *turnId, *type, std::int64_t(*ok ? 1 : 0), error ? DbValue(*error) : DbValue(std::monostate{}), call.nowMs})
                .run();
            ++kept;
        }
    }
    reply.body = Json{{"ok", true}};
    return reply;
}

void CoachTurns::keep(const std::string& userId, const std::string& role, const std::string& text, std::int64_t turnId, std::int64_t nowMs)
{
    // Each message gets a fresh id. The turn id is stored as decimal text, the form that
    // nextTurnId and issued read.
    db_.prepare("INSERT INTO messages (id, user_id, role, text, turn_id, created_at) VALUES (?, ?, ?, ?, ?, ?)")
        .bindAll({Ids::make(), userId, role, text, std::to_string(turnId), nowMs})
        .run();
}

std::optional<std::string> CoachTurns::dumpTurn(const BrainCall& call, const std::string& text, Json& body)
{
    // Dump rules apply only when the client marks the turn as coming from the dump surface.
    if (JsonRead::boolean(call.body, "dumpSurface") != true) return std::nullopt;
    const auto words = Utf8Text::words(text);
    // "pick N" ticks item N of today's dump list; a non-numeric N means this is not a dump turn.
    if (words.size() == 2 && Utf8Text::lowercased(words[0]) == "pick") {
        const auto place = number(words, 1);
        if (!place) return std::nullopt;
        const auto record = dumps_.pick(call, *place);
        if (!record) return "Dump rule: there is no item " + words[1] + " in today's list.";
        body["dumpEdit"] = Json{{"picked", 1}};
        body["dump"] = Json{{"record", *record}, {"slots", DayPlan::slotsLeft(plan_.rows(call.caller.userId, call.today).size())}};
        return "Dump rule: item " + words[1] + " ticked for today.";
    }
    const auto pieces = DayDumpActions::piecesOf(text);
    // Text that splits into fewer than kDumpItems pieces is not taken as a dump.
    if (pieces.size() < kDumpItems) return std::nullopt;
    const auto written = dumps_.write(call, pieces, std::nullopt);
    body["dumped"] = true;
    body["dump"] = Json{{"record", written.record}, {"slots", written.openSlots}};
    return "Dump rule: " + std::to_string(written.added) + " items kept in today's list.";
}

BrainReply CoachTurns::turn(const BrainCall& call)
{
    const auto& userId = call.caller.userId;
    BrainReply reply;
    // With the coach off, nothing is parsed or stored, and the reply has no turnId.
    if (!ProfileState::aiEnabled(profiles_.read(userId))) {
        reply.body = Json{{"source", "coach_off"}, {"say", ""}};
        return reply;
    }
    const auto text = lastUserText(call.body);
    const auto words = Utf8Text::words(text);
    Json& body = reply.body;
    std::string say;

    const auto today = plan_.rows(userId, call.today);
    std::vector<Command> commands;
    // The dump rule is tried before commands; when it applies, no command parsing happens.
    const auto dumpSay = dumpTurn(call, text, body);
    // One command more than a turn may carry is enough to know it has too many.
    for (const auto& part : dumpSay ? std::vector<std::string>{} : commandTexts(text, kMaxCommands)) {
        auto parsed = command(part, today);
        // One piece that is not a command turns the whole turn back into ordinary words, so it
        // falls to the proposal or question rule.
        if (!parsed) {
            commands.clear();
            break;
        }
        commands.push_back(std::move(*parsed));
    }
    if (dumpSay) {
        say = *dumpSay;
    } else if (commands.size() > kMaxCommands) {
        say = "Command rule: a turn carries at most " + std::to_string(kMaxCommands) + " commands, so none was carried out.";
    } else if (!commands.empty()) {
        Json intents = Json::array();
        Json dropped = Json::array();
        std::string done;
        std::string refused;
        // Whether a session is open is read once for every command of the turn.
        const bool open = sessions_.latestOpen(userId).has_value();
        for (auto& c : commands) {
            const std::string verb = c.intent["type"];
            auto refusal = c.refusal;
            // The checks run in order, and the first failure gives the reason: the command's own
            // refusal, then an undeclared verb, then no open session, then an extend outside 1 to
            // 120 minutes.
            if (!refusal && !declared(call.body, verb)) refusal = "not_declared";
            if (!refusal && needsOpenSession(verb) && !open) refusal = "not_open";
            if (!refusal && verb == "extend" && (!c.intent.contains("minutes") || c.intent["minutes"] < 1 || c.intent["minutes"] > 120)) refusal = "bad_value";
            if (refusal) {
                dropped.push_back({{"type", verb}, {"reason", *refusal}});
                // A "pause" with no open session adds "pause" (not_open) to the list read out in
                // the say.
                refused += (refused.empty() ? "" : ", ") + ("\"" + verb + "\" (" + *refusal + ")");
            } else {
                intents.push_back(std::move(c.intent));
                done += (done.empty() ? "" : ", ") + ("\"" + verb + "\"");
            }
        }
        if (!intents.empty()) body["intents"] = intents;
        if (!dropped.empty()) body["dropped"] = dropped;
        say = "Command rule:";
        if (!done.empty()) say += " " + done + ".";
        if (!refused.empty()) say += " Not carried out: " + refused + ".";
    } else if (words.size() >= kProposalWords) {
        const auto slots = DayPlan::slotsLeft(today.size());
        body["slotsLeft"] = slots;
        // With no slots left, the proposal is reported as dropped with reason cap.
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

    // The id is taken before either message is stored, so the user's words and the say share it.
    const auto turnId = nextTurnId(userId);
    body["say"] = say;
    body["turnId"] = turnId;
    // Empty user text is not stored; the coach's say always is.
    if (!text.empty()) keep(userId, "user", text, turnId, call.nowMs);
    keep(userId, "coach", say, turnId, call.nowMs);
    reply.leadFrames = framesFor(say);
    return reply;
}
