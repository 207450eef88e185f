/*
 * Decides whether one changed row is a fresh, unconsumed command from the phone. Each test returns
 * nothing at the first failure, and only a row that passes every test yields its command and
 * commitment id.
 */
#include "backend/RemoteCommand.h"

#include "platform/ISO.h"

#include <nlohmann/json.hpp>

namespace RemoteCommand {

namespace {

constexpr Seconds kMaxAge{120.0};
constexpr Seconds kMaxAhead{30.0};

std::optional<std::string> text(const nlohmann::json& record, const char* key)
{
    // A missing key and a value of another JSON type, such as a number or null, both count as
    // absent.
    auto it = record.find(key);
    if (it == record.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

} // namespace

const char* kind(Ask ask) { return ask == Ask::openPrepare ? "open_prepare" : "open_stuck"; }

std::optional<std::pair<Ask, std::string>> ask(const nlohmann::json& record, WallTime now)
{
    if (!record.is_object()) return std::nullopt;
    if (text(record, "source") != "phone") return std::nullopt;
    const auto word = text(record, "kind");
    Ask command;
    if (word == kind(Ask::openPrepare)) {
        command = Ask::openPrepare;
    } else if (word == kind(Ask::openStuck)) {
        command = Ask::openStuck;
    } else {
        return std::nullopt;
    }
    // A consumed_at key that is absent or null passes. Any other value, even an empty string,
    // means the command was already taken.
    if (auto consumed = record.find("consumed_at"); consumed != record.end() && !consumed->is_null()) return std::nullopt;
    auto commitmentId = text(record, "commitment_id");
    if (!commitmentId || commitmentId->empty()) return std::nullopt;
    const auto createdText = text(record, "created_at");
    const auto created = createdText ? ISO::date(*createdText) : std::nullopt;
    if (!created) return std::nullopt;
    const Seconds age = now - *created;
    // Example: a row created 10 s after now gives an age of -10 and passes, while one created 40 s
    // after gives -40 and is refused. One made exactly 120 s before is refused by the >=.
    if (age >= kMaxAge || age < -kMaxAhead) return std::nullopt;
    return std::make_pair(command, std::move(*commitmentId));
}

} // namespace RemoteCommand
