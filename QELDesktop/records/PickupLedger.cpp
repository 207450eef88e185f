/*
 * Holds the day's pick-up asks per commitment and converts them to and from ordered JSON. Each
 * entry starts armed and moves to one of the closing states. close only moves an armed entry,
 * while answer records any state and creates an entry when none exists. armedIds lists the armed
 * entries, and mayArm decides whether a commitment may be armed again.
 */
#include "records/PickupLedger.h"

#include "records/JsonFields.h"

using namespace JsonFields;
using Json = nlohmann::ordered_json;
using State = PickupLedger::Entry::State;

namespace {

constexpr std::pair<State, const char*> kStates[] = {
    {State::armed, "armed"},
    {State::answered, "answered"},
    {State::declined, "declined"},
    {State::withdrawn, "withdrawn"},
    {State::expired, "expired"},
};

const char* text(State state)
{
    for (const auto& [s, t] : kStates)
        if (s == state) return t;
    return "armed";
}

// An unknown state word fails the decode.
State parseState(const Json& value)
{
    const auto raw = asString(value);
    for (const auto& [s, t] : kStates)
        if (raw == t) return s;
    wrongType(value, "a pick-up state");
}

} // namespace

void to_json(Json& j, const PickupLedger::Entry& e)
{
    j = Json::object();
    j["commitmentId"] = e.commitmentId;
    j["state"] = text(e.state);
    // The two required times are written directly as reference-date seconds, while the optional
    // dates go through putOptionalDate.
    j["stoppedAt"] = ReferenceDate::seconds(e.stoppedAt);
    j["fireAt"] = ReferenceDate::seconds(e.fireAt);
    putOptionalDate(j, "windowEnd", e.windowEnd);
    putOptionalDate(j, "clearUntil", e.clearUntil);
    j["title"] = e.title;
    putOptional(j, "move", e.move);
    putOptionalDate(j, "closedAt", e.closedAt);
    putOptionalDate(j, "registeredFireAt", e.registeredFireAt);
}

void from_json(const Json& j, PickupLedger::Entry& e)
{
    requireObject(j);
    e.commitmentId = asString(required(j, "commitmentId"));
    e.state = parseState(required(j, "state"));
    e.stoppedAt = asDate(required(j, "stoppedAt"));
    e.fireAt = asDate(required(j, "fireAt"));
    e.windowEnd = optionalField(j, "windowEnd", JsonFields::date);
    e.clearUntil = optionalField(j, "clearUntil", JsonFields::date);
    e.title = asString(required(j, "title"));
    e.move = optionalField(j, "move", JsonFields::string);
    e.closedAt = optionalField(j, "closedAt", JsonFields::date);
    e.registeredFireAt = optionalField(j, "registeredFireAt", JsonFields::date);
}

void to_json(Json& j, const PickupLedger& l)
{
    Json asks = Json::object();
    for (const auto& [id, entry] : l.asks) asks[id] = entry;
    j = Json{{"dayKey", l.dayKey}, {"asks", std::move(asks)}};
}

void from_json(const Json& j, PickupLedger& l)
{
    requireObject(j);
    l.dayKey = asString(required(j, "dayKey"));
    // Each value under asks is decoded as an Entry, keyed by its JSON key.
    l.asks = asMap(required(j, "asks"), [](const Json& e) { return e.get<PickupLedger::Entry>(); });
}

bool PickupLedger::close(const std::string& commitmentId, State state, WallTime at)
{
    auto it = asks.find(commitmentId);
    // Returns false and changes nothing when there is no entry or it is no longer armed, so a
    // closed state is never overwritten here.
    if (it == asks.end() || it->second.state != State::armed) return false;
    it->second.state = state;
    it->second.closedAt = at;
    return true;
}

void PickupLedger::answer(const std::string& commitmentId, State state, WallTime at)
{
    auto it = asks.find(commitmentId);
    if (it == asks.end()) {
        // With no earlier ask, the new entry uses the answer time for stoppedAt, fireAt and
        // closedAt alike.
        asks[commitmentId] = Entry{.commitmentId = commitmentId, .state = state, .stoppedAt = at, .fireAt = at, .closedAt = at};
        return;
    }
    it->second.state = state;
    it->second.closedAt = at;
}

std::set<std::string> PickupLedger::armedIds() const
{
    std::set<std::string> ids;
    for (const auto& [id, entry] : asks)
        if (entry.state == State::armed) ids.insert(entry.commitmentId);
    return ids;
}

bool PickupLedger::mayArm(const std::string& commitmentId, WallTime stoppedAt) const
{
    auto it = asks.find(commitmentId);
    if (it == asks.end()) return true;
    const Entry& e = it->second;
    // Re-arming is allowed only for an entry withdrawn before it was due to fire, and only for a
    // session that stopped later than the one it was armed for. Every other existing entry blocks
    // it.
    if (e.state != State::withdrawn || !e.closedAt) return false;
    return *e.closedAt < e.fireAt && stoppedAt > e.stoppedAt;
}
