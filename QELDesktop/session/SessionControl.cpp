#include "session/SessionControl.h"

#include "platform/RawValueTable.h"

#include <algorithm>

namespace {

using Value = SessionControl::Value;

constexpr RawValueTable<Value, 4> kRaw{{{
    {SessionControl::pause, "pause"},
    {SessionControl::resume, "resume"},
    {SessionControl::stuck, "stuck"},
    {SessionControl::end, "end"},
}}};

constexpr RawValueTable<Value, 4> kEventType{{{
    {SessionControl::pause, "pause"},
    {SessionControl::resume, "resume"},
    {SessionControl::stuck, "report_stuck"},
    {SessionControl::end, "end_session"},
}}};

constexpr RawValueTable<Value, 4> kImplied{{{
    {SessionControl::pause, "paused"},
    {SessionControl::resume, "active"},
    {SessionControl::stuck, "stuck"},
    {SessionControl::end, "completing"},
}}};

constexpr std::pair<std::string_view, std::string_view> kStateOfEvent[] = {
    {"pause", "paused"},
    {"resume", "active"},
    {"report_stuck", "stuck"},
    {"end_session", "completing"},
    {"clarify_action", "recovering"},
    {"context_resumed", "active"},
};

} // namespace

std::optional<SessionControl> SessionControl::fromRaw(std::string_view raw)
{
    if (auto value = kRaw.value(raw)) return SessionControl(*value);
    return std::nullopt;
}

std::string_view SessionControl::rawValue() const { return kRaw.raw(value_); }

std::string_view SessionControl::eventType() const { return kEventType.raw(value_); }

std::string_view SessionControl::impliedState() const { return kImplied.raw(value_); }

std::vector<SessionControl> SessionControl::allowed(std::string_view state)
{
    if (state == "active") return {pause, stuck, end};
    if (state == "possible_drift") return {stuck, end};
    if (state == "drift_confirmed") return {pause, end};
    if (state == "stuck" || state == "recovering") return {end};
    if (state == "paused") return {resume, end};
    if (state == "interrupted") return {resume};
    return {};
}

bool SessionControl::isAllowed(SessionControl control, std::string_view state)
{
    const auto controls = allowed(state);
    return std::find(controls.begin(), controls.end(), control) != controls.end();
}

std::optional<std::string> SessionControl::stateImplied(std::string_view eventType)
{
    for (const auto& [type, state] : kStateOfEvent)
        if (type == eventType) return std::string(state);
    return std::nullopt;
}
