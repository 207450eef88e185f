/*
 * Maps each session control to three fixed words: its raw name, the event type it writes and the
 * state shown once it is sent. It also lists the controls each state permits and maps authored
 * event types back to states. All lookups are exact string comparisons over small constant tables.
 */
#include "session/SessionControl.h"

#include "platform/RawValueTable.h"

#include <algorithm>

namespace SessionControls {

namespace {

constexpr RawValueTable<SessionControl, 4> kRaw{{{
    {SessionControl::pause, "pause"},
    {SessionControl::resume, "resume"},
    {SessionControl::stuck, "stuck"},
    {SessionControl::end, "end"},
}}};

constexpr RawValueTable<SessionControl, 4> kEventType{{{
    {SessionControl::pause, "pause"},
    {SessionControl::resume, "resume"},
    {SessionControl::stuck, "report_stuck"},
    {SessionControl::end, "end_session"},
}}};

constexpr RawValueTable<SessionControl, 4> kImplied{{{
    {SessionControl::pause, "paused"},
    {SessionControl::resume, "active"},
    {SessionControl::stuck, "stuck"},
    {SessionControl::end, "completing"},
}}};

// Besides the four control events, two recovery events appear here: clarify_action leads to
// "recovering" and context_resumed back to "active". The entries are scanned in order and the
// first match wins.
constexpr std::pair<std::string_view, std::string_view> kStateOfEvent[] = {
    {"pause", "paused"},
    {"resume", "active"},
    {"report_stuck", "stuck"},
    {"end_session", "completing"},
    {"clarify_action", "recovering"},
    {"context_resumed", "active"},
};

} // namespace

std::string_view rawValue(SessionControl control) { return kRaw.raw(control); }

std::optional<SessionControl> fromRaw(std::string_view raw) { return kRaw.value(raw); }

std::string_view eventType(SessionControl control) { return kEventType.raw(control); }

std::string_view impliedState(SessionControl control) { return kImplied.raw(control); }

std::vector<SessionControl> allowed(std::string_view state)
{
    using enum SessionControl;
    // An unknown state word or "completing" falls through to the empty list, so isAllowed is false
    // for every control there.
    if (state == "active") return {pause, stuck, end};
    if (state == "possible_drift") return {stuck, end};
    if (state == "drift_confirmed") return {pause, end};
    if (state == "stuck" || state == "recovering") return {end};
    if (state == "paused") return {resume, end};
    // An interrupted session can only be resumed, not ended from here.
    if (state == "interrupted") return {resume};
    return {};
}

bool isAllowed(SessionControl control, std::string_view state)
{
    // Builds the state's list on each call and searches it linearly; the lists hold at most three
    // controls.
    const auto controls = allowed(state);
    return std::find(controls.begin(), controls.end(), control) != controls.end();
}

std::optional<std::string> stateImplied(std::string_view eventType)
{
    for (const auto& [type, state] : kStateOfEvent)
        if (type == eventType) return std::string(state);
    return std::nullopt;
}

} // namespace SessionControls
