/*
 * Computes the fingerprint by turning each app and site entry into its tagged subject, then
 * sorting, dropping duplicates and joining.
 */
#include "records/WorkspaceFingerprint.h"

#include "records/WorkspaceSubject.h"

#include <algorithm>

namespace WorkspaceFingerprint {

std::string of(const std::vector<std::string>& apps, const std::vector<std::string>& sites)
{
    std::vector<std::string> tags;
    tags.reserve(apps.size() + sites.size());
    for (const auto* list : {&apps, &sites}) {
        // Entries that `WorkspaceSubject` cannot read are skipped. If no entry is readable, the
        // fingerprint is the empty string.
        for (const auto& entry : *list)
            if (const auto subject = WorkspaceSubject::ofEntry(entry)) tags.push_back(subject->tagged());
    }
    std::sort(tags.begin(), tags.end()); // byte order of UTF-8 is code-point order
    // `unique` only removes adjacent copies, so it needs the sort first. The same subject from
    // both lists collapses to one tag.
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());

    std::string out;
    for (const auto& tag : tags) {
        if (!out.empty()) out += '|';
        out += tag;
    }
    return out;
}

} // namespace WorkspaceFingerprint
