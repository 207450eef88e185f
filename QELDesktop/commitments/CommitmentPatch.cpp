/*
 * Builds, applies and inverts key-level patches over commitment documents. keys lists the touched
 * names, apply writes values and then removals, and inverse compares two documents key by key to
 * get the undo patch.
 */
#include "commitments/CommitmentPatch.h"

#include "commitments/CommitmentFieldMerge.h"

#include <algorithm>
#include <set>

using nlohmann::json;

std::vector<std::string> CommitmentPatch::keys() const
{
    std::vector<std::string> out;
    out.reserve(values.size() + remove.size());
    for (const auto& [key, value] : values) out.push_back(key);
    out.insert(out.end(), remove.begin(), remove.end());
    std::sort(out.begin(), out.end());
    return out;
}

void CommitmentPatch::apply(json& document) const
{
    if (!document.is_object()) document = json::object();
    for (const auto& [key, value] : values) document[key] = value;
    for (const auto& key : remove) document.erase(key);
}

CommitmentPatch CommitmentPatch::inverse(const json& before, const json& after)
{
    auto lookup = [](const json& document, const std::string& key) -> const json* {
        if (!document.is_object()) return nullptr;
        const auto it = document.find(key);
        return it == document.end() ? nullptr : &*it;
    };
    std::set<std::string> keys;
    // A non-object side contributes no keys, and lookup treats it as empty.
    for (const json* document : {&before, &after}) {
        if (!document->is_object()) continue;
        for (const auto& item : document->items()) keys.insert(item.key());
    }
    CommitmentPatch patch;
    for (const auto& key : keys) {
        const json* old = lookup(before, key);
        const json* now = lookup(after, key);
        // For example, with before {"plannedMinutes":30} and after
        // {"plannedMinutes":30.0,"title":"x"}, the minutes count as the same and title is absent
        // from before, so the patch is remove ["title"].
        if (CommitmentFieldMerge::same(old, now)) continue;
        if (old) patch.values[key] = *old;
        else patch.remove.push_back(key);
    }
    return patch; // `keys` is ordered, so `remove` already is
}
