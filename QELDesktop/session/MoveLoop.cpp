/*
 * Converts a commitment's stored step rows to moves and back, seeds an empty list from a first
 * action, and makes new step ids. The parse and wire functions are inverse forms, except that wire
 * drops the fraction of each millisecond. The seeded function builds its single step through
 * newId. The two helpers in the unnamed namespace serve both the ids and the stored times.
 */
#include "session/MoveLoop.h"

#include "platform/StrictJson.h"
#include "platform/Utf8Text.h"

#include <nlohmann/json.hpp>
#include <openssl/rand.h>
#include <cstdint>
#include <random>

using namespace std::chrono;

namespace MoveLoop {

namespace {

std::string base36(unsigned long long value)
{
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    // Digits come out least significant first, so each is put in front; the do-while makes zero
    // give "0". Example: 75 gives 75 % 36 = 3, then 75 / 36 = 2, so "23".
    do {
        out.insert(out.begin(), kDigits[value % 36]);
        value /= 36;
    } while (value > 0);
    return out;
}

// The duration_cast truncates toward zero, which is where wire loses the fraction.
long long millisecondsOf(WallTime time) { return duration_cast<milliseconds>(time.time_since_epoch()).count(); }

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
        if (!row.id || row.id->empty() || !row.text) continue;
        std::string text = Utf8Text::trimmed(*row.text);
        if (text.empty()) continue;
        Move move;
        move.id = *row.id;
        move.text = std::move(text);
        // A missing, misspelt or unknown state reads as pending; only the exact "done" counts as
        // finished.
        move.state = row.state == "done" ? Move::State::done : Move::State::pending;
        // The stored milliseconds pass through seconds as a double, so 1500.0 becomes 1.5 s.
        move.at = WallTime(duration_cast<system_clock::duration>(duration<double>(row.at.value_or(0) / 1000.0)));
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
    // Any kept list, even one whose steps are all done, comes back untouched.
    if (!moves.empty()) return moves;
    std::string text = Utf8Text::trimmed(firstAction.value_or(""));
    if (text.empty()) return moves;
    moves.push_back(Move{newId(now), std::move(text), Move::State::pending, now});
    return moves;
}

std::string newId(WallTime now)
{
    std::uint32_t bits = 0;
    // If OpenSSL cannot fill the bytes, std::random_device supplies them instead.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&bits), sizeof bits) != 1) bits = std::random_device{}();
    const long long ms = millisecondsOf(now);
    // Negative times clamp to 0. The % 1296 keeps the random part to at most two base-36 digits.
    // Example: at 0 ms with bits % 1296 = 0 the id is "mv_00".
    return "mv_" + base36(static_cast<unsigned long long>(ms < 0 ? 0 : ms)) + base36(bits % 1296);
}

} // namespace MoveLoop
