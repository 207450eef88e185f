/*
 * Reads the server's learning reply into an optional recommendation from "top" and a list of
 * policies from "policies". Anything that lacks a non-empty id, or a label with text after
 * trimming, is skipped. A null reply or missing keys give an empty result.
 */
#include "coach/Learn.h"

#include "platform/Utf8Text.h"

#include <nlohmann/json.hpp>

namespace {

// Returns null for a non-object or a missing key, so callers can chain look-ups without type
// checks.
const nlohmann::json* learnMember(const nlohmann::json& object, const char* key)
{
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> nonEmptyString(const nlohmann::json* value)
{
    // Ids are not trimmed: " " passes, while an empty string or a non-string does not.
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::string> trimmedText(const nlohmann::json* value)
{
    if (!value || !value->is_string()) return std::nullopt;
    auto text = Utf8Text::trimmed(value->get_ref<const std::string&>());
    if (text.empty()) return std::nullopt;
    return text;
}

} // namespace

namespace Learn {

std::pair<std::optional<Recommendation>, std::vector<LearnedPolicy>> parse(const nlohmann::json* reply)
{
    std::pair<std::optional<Recommendation>, std::vector<LearnedPolicy>> out;
    if (!reply) return out;

    if (const auto* top = learnMember(*reply, "top"); top && top->is_object()) {
        const auto id = nonEmptyString(learnMember(*top, "id"));
        const auto text = trimmedText(learnMember(*top, "recommendation"));
        if (id && text) {
            // Confidence stays "low" unless a string is given, and support is the length of
            // supportingSessionIds, zero when that is absent.
            Recommendation r{*id, *text, "low", 0};
            if (const auto* confidence = learnMember(*top, "confidence"); confidence && confidence->is_string()) r.confidence = confidence->get<std::string>();
            if (const auto* sessions = learnMember(*top, "supportingSessionIds"); sessions && sessions->is_array()) r.support = int(sessions->size());
            out.first = std::move(r);
        }
    }

    const auto* policies = learnMember(*reply, "policies");
    if (!policies || !policies->is_array()) return out;
    for (const auto& element : *policies) {
        const auto id = nonEmptyString(learnMember(element, "id"));
        const auto label = trimmedText(learnMember(element, "label"));
        if (!id || !label) continue;
        // enabled defaults to true unless a boolean says otherwise; any non-empty sourceBreakId
        // sets fromBreak.
        LearnedPolicy policy{*id, *label, true, false};
        if (const auto* enabled = learnMember(element, "enabled"); enabled && enabled->is_boolean()) policy.enabled = enabled->get<bool>();
        policy.fromBreak = nonEmptyString(learnMember(element, "sourceBreakId")).has_value();
        out.second.push_back(std::move(policy));
    }
    return out;
}

} // namespace Learn
