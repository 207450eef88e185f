#include "shaping/ShapeConversationModel.h"

#include "platform/Utf8Text.h"

#include <array>

namespace {

constexpr std::array<const char*, 4> kFields{"outcomeStatement", "definitionOfDone", "minimumProgress", "firstAction"};

std::string textAt(const nlohmann::json& object, const char* key)
{
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

std::string ShapeConversationModel::summary(const std::vector<ShapedProposal>& proposals)
{
    std::string out;
    if (proposals.size() == 1) {
        const auto& p = proposals.front();
        out = "I proposed: " + p.title() + ".";
        const auto part = [&](const char* lead, const std::string& text) {
            if (!text.empty()) out += std::string(" ") + lead + text + ".";
        };
        part("Done when: ", p.definitionOfDone());
        part("At least: ", p.minimumProgress());
        part("First move: ", p.firstAction().value_or(""));
        if (const auto minutes = p.plannedMinutes()) out += " " + std::to_string(*minutes) + " minutes.";
    } else {
        out = "I proposed " + std::to_string(proposals.size()) + " commitments:";
        for (std::size_t i = 0; i < proposals.size(); ++i) {
            const auto& p = proposals[i];
            out += " " + std::to_string(i + 1) + ") " + p.title();
            const auto done = p.definitionOfDone();
            if (!done.empty()) out += " (done when " + done + ")";
            out += ".";
        }
    }
    return Utf8Text::length(out) > kSummaryLimit ? Utf8Text::prefix(out, kSummaryLimit) : out;
}

ShapeConversationModel::Settled ShapeConversationModel::settle(const std::vector<ShapedProposal>& prior, std::vector<ShapedProposal> incoming)
{
    Settled out;
    if (prior.size() != incoming.size() || prior.empty()) {
        out.cards = std::move(incoming);
        return out;
    }
    for (std::size_t i = 0; i < prior.size(); ++i) {
        const auto& before = prior[i];
        auto& card = incoming[i];
        // A field the user edited differs from what the coach first offered.
        for (const char* key : kFields) {
            const auto it = before.raw.find(key);
            if (it == before.raw.end() || !it->is_string()) continue;
            if (*it != textAt(before.original, key)) card.raw[key] = *it;
        }
        const auto minutes = before.plannedMinutes();
        if (minutes != ShapedProposal(before.original).plannedMinutes()) {
            if (minutes) card.raw["plannedMinutes"] = *minutes;
            else card.raw.erase("plannedMinutes");
        }
        for (const char* key : kFields) {
            if (textAt(before.raw, key) != textAt(card.raw, key)) out.changed.insert(std::to_string(i) + "." + key);
        }
    }
    out.cards = std::move(incoming);
    return out;
}
