/*
 * Answers questions about a preflight: which member states to use, which of them can open, whether
 * preparing is worth it, and how to read planned minutes from text. States filled in by the
 * coordinator take priority; with none, the rules judge each resource alone. Both launchable and
 * worthPreparing build on effectiveStates, so all three agree.
 */
#include "workspace/launch/WorkspacePreflight.h"

#include <algorithm>
#include <charconv>
#include <string_view>

std::vector<WorkspaceMemberState> WorkspacePreflight::effectiveStates(const WorkspaceMemberRules& rules) const
{
    if (!states.empty()) return states;
    std::vector<WorkspaceMemberState> out;
    // Every other input to readiness is empty or none, so the judgement rests on the resource
    // alone.
    for (const auto& resource : resources) out.push_back(rules.readiness(resource, {}, std::nullopt, {}, std::nullopt));
    return out;
}

std::vector<WorkspaceMemberState> WorkspacePreflight::launchable(const WorkspaceMemberRules& rules) const
{
    auto out = effectiveStates(rules);
    std::erase_if(out, [](const WorkspaceMemberState& state) {
        return state.readiness != WorkspaceReadiness::ready && state.readiness != WorkspaceReadiness::browser;
    });
    return out;
}

bool WorkspacePreflight::worthPreparing(const WorkspaceMemberRules& rules) const
{
    // True when anything would open, or when there is a definition of done, a minimum progress or
    // a first action to show.
    return !launchable(rules).empty() || !definitionOfDone.empty() || !minimumProgress.empty() || firstAction.has_value();
}

std::optional<std::int64_t> WorkspacePreflight::minutesOf(const std::optional<std::string>& text)
{
    // For example, "+30" gives 30 and "-5" gives -5, while "", "-", "+-3" and "12a" all give none.
    if (!text || text->empty()) return std::nullopt;
    std::string_view digits = *text;
    const bool negative = digits.front() == '-';
    if (digits.front() == '+' || negative) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // Read with the sign, so the most negative value is in range too.
    const std::string whole = (negative ? "-" : "") + std::string(digits);
    std::int64_t value = 0;
    // from_chars fails on a value beyond 64 bits, such as one more than the largest int64, and
    // that gives none; the whole string must also be used.
    const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), value);
    if (error != std::errc() || end != whole.data() + whole.size()) return std::nullopt;
    return value;
}
