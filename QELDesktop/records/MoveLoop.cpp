/*
 * Keeps a commitment's ordered step list. parse turns decoded rows into Moves and wire turns them
 * back into the stored array; every other function takes the list by value and returns an edited
 * copy. Steps are matched by folded text, so inserting and appending never add a second step with
 * the same words. current and standing read the first pending step, done and emptyLine read the
 * finished ones, and newId builds ids from the time plus a random suffix.
 */
#include "records/MoveLoop.h"

#include "platform/StrictJson.h"
#include "platform/UnixTime.h"
#include "platform/Utf8Text.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <openssl/rand.h>
#include <cstdint>
#include <random>

using namespace std::chrono;

namespace MoveLoop {

namespace {

// Writes the value in base 36, most significant digit first. The do-while makes zero come out as
// "0" instead of an empty string; for example 1295 is 35·36+35, giving "zz".
std::string base36(unsigned long long value)
{
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    do {
        out.insert(out.begin(), kDigits[value % 36]);
        value /= 36;
    } while (value > 0);
    return out;
}

long long millisecondsOf(WallTime time) { return duration_cast<milliseconds>(time.time_since_epoch()).count(); }

// Trimmed, lower-cased, every run of white space one blank.
std::string fold(const std::string& text) { return Utf8Text::lowercased(Utf8Text::collapsedWhitespace(text)); }

std::vector<Move>::iterator findFold(std::vector<Move>& moves, const std::string& folded)
{
    return std::find_if(moves.begin(), moves.end(), [&](const Move& move) { return fold(move.text) == folded; });
}

bool isPending(const Move& move) { return move.state == Move::State::pending; }

} // namespace

void from_json(const nlohmann::json& j, Row& row)
{
    StrictJson::optional(j, "id", row.id);
    StrictJson::optional(j, "text", row.text);
    StrictJson::optional(j, "state", row.state);
    StrictJson::optional(j, "at", row.at);
}

std::vector<Move> parse(const std::optional<std::vector<Row>>& rows)
{
    std::vector<Move> moves;
    if (!rows) return moves;
    for (const Row& row : *rows) {
        // Rows without an id, with an empty id or without text are dropped silently; they do not
        // fail the list.
        if (!row.id || row.id->empty() || !row.text) continue;
        std::string text = Utf8Text::trimmed(*row.text);
        if (text.empty()) continue;
        Move move;
        move.id = *row.id;
        move.text = std::move(text);
        move.state = row.state == "done" ? Move::State::done : Move::State::pending;
        // A time a clock cannot hold counts as missing.
        move.at = UnixTime::fromMilliseconds(row.at.value_or(0)).value_or(WallTime{});
        moves.push_back(std::move(move));
    }
    return moves;
}

nlohmann::json wire(const std::vector<Move>& moves)
{
    auto out = nlohmann::json::array();
    for (const Move& move : moves) {
        out.push_back({
            {"id", move.id},
            {"text", move.text},
            {"state", move.state == Move::State::done ? "done" : "pending"},
            {"at", millisecondsOf(move.at)},
        });
    }
    return out;
}

std::vector<Move> seeded(std::vector<Move> moves, const std::optional<std::string>& firstAction, WallTime now)
{
    // Seeding happens only on an empty list, so an existing list, even one with every step done,
    // comes back untouched.
    if (!moves.empty()) return moves;
    std::string text = Utf8Text::trimmed(firstAction.value_or(""));
    if (text.empty()) return moves;
    moves.push_back(Move{newId(now), std::move(text), Move::State::pending, now});
    return moves;
}

std::optional<Move> current(const std::vector<Move>& moves)
{
    const auto it = std::find_if(moves.begin(), moves.end(), isPending);
    if (it == moves.end()) return std::nullopt;
    return *it;
}

std::optional<Standing> standing(const std::vector<Move>& moves, const std::optional<std::string>& rightNow, const std::optional<std::string>& firstAction)
{
    if (!moves.empty()) {
        auto step = current(moves);
        if (!step) return std::nullopt;
        const bool anyDone = std::any_of(moves.begin(), moves.end(), [](const Move& move) { return !isPending(move); });
        // A suggestion that is present counts, even a blank one.
        const bool isRecovery = step->id != moves.front().id || anyDone || rightNow.has_value();
        std::string text = step->text;
        return Standing{std::move(text), std::move(step), isRecovery};
    }
    if (rightNow) {
        std::string text = Utf8Text::trimmed(*rightNow);
        if (!text.empty()) return Standing{std::move(text), std::nullopt, true};
    }
    if (firstAction) {
        std::string text = Utf8Text::trimmed(*firstAction);
        if (!text.empty()) return Standing{std::move(text), std::nullopt, false};
    }
    return std::nullopt;
}

std::vector<std::string> done(const std::vector<Move>& moves)
{
    std::vector<std::string> texts;
    for (const Move& move : moves)
        if (!isPending(move)) texts.push_back(move.text);
    return texts;
}

std::string emptyLine(const std::vector<Move>& moves, std::optional<WallTime> sessionStart)
{
    const Move* latest = nullptr;
    for (const Move& move : moves) {
        if (isPending(move)) continue;
        if (!latest || move.at > latest->at) latest = &move; // the first of equal times stays
    }
    // The last-finished line is used only when that step was finished before this session began.
    // Without a start time, or when the step was finished during the session, the generic line
    // shows instead.
    if (latest && sessionStart && latest->at < *sessionStart) return "Last finished: " + latest->text;
    return "That is every step so far.";
}

std::vector<Move> inserting(const std::string& text, std::vector<Move> moves, WallTime now)
{
    std::string trimmed = Utf8Text::trimmed(text);
    if (trimmed.empty()) return moves;
    Move step;
    const auto same = findFold(moves, fold(trimmed));
    // A matching finished step blocks the insert entirely. A matching pending step is lifted out
    // so it can be placed again, keeping its id, time and original text.
    if (same != moves.end()) {
        if (!isPending(*same)) return moves;
        step = *same;
        moves.erase(same);
    } else {
        step = Move{newId(now), std::move(trimmed), Move::State::pending, now};
    }
    // This search runs after the erase, so a moved step lands before the remaining pending steps.
    // With none left it is end(), and the step goes after the finished ones.
    const auto firstPending = std::find_if(moves.begin(), moves.end(), isPending);
    moves.insert(firstPending, std::move(step));
    return moves;
}

std::vector<Move> appending(const std::string& text, std::vector<Move> moves, WallTime now)
{
    std::string trimmed = Utf8Text::trimmed(text);
    // Unlike inserting, a match with any step, finished or pending, leaves the list unchanged.
    if (trimmed.empty() || findFold(moves, fold(trimmed)) != moves.end()) return moves;
    moves.push_back(Move{newId(now), std::move(trimmed), Move::State::pending, now});
    return moves;
}

std::vector<Move> markDone(const std::string& id, std::vector<Move> moves, WallTime now)
{
    for (Move& move : moves) {
        if (move.id != id || !isPending(move)) continue;
        move.state = Move::State::done;
        move.at = now;
    }
    return moves;
}

std::string newId(WallTime now)
{
    std::uint32_t bits = 0;
    // Four random bytes come from OpenSSL; when it reports failure, std::random_device supplies
    // them instead.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&bits), sizeof bits) != 1) bits = std::random_device{}();
    const long long ms = millisecondsOf(now);
    // Times before 1970 are clamped to 0, and the random part is reduced to at most two base-36
    // digits. For example, 1000 ms gives "rs" and bits giving 1295 give "zz", so the id is
    // "mv_rszz".
    return "mv_" + base36(static_cast<unsigned long long>(ms < 0 ? 0 : ms)) + base36(bits % 1296);
}

} // namespace MoveLoop
