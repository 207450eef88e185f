#pragma once

#include "platform/Clock.h"
#include "records/WorkspaceSubject.h"
#include "workspace/model/NamedWorkspace.h"
#include "workspace/model/ProvisionalWorkspaceShape.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

// The one rule that finds the saved workspace or shape fitting a plan: the
// first candidate listing the plan's fingerprint; otherwise the candidate
// sharing the most distinct subjects (at least two), the more recent one
// first on a tie, then the earlier in the list. Pure.
namespace NamedWorkspaceMatch {

using SubjectSet = std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash>;

template <typename Candidate>
std::optional<Candidate> pick(const std::string& fingerprint, const std::vector<WorkspaceSubject>& subjects,
    const std::vector<Candidate>& candidates, std::function<const std::vector<std::string>&(const Candidate&)> fingerprints,
    std::function<std::vector<WorkspaceSubject>(const Candidate&)> members, std::function<WallTime(const Candidate&)> recency)
{
    if (!fingerprint.empty()) {
        for (const auto& candidate : candidates) {
            const auto& listed = fingerprints(candidate);
            if (std::find(listed.begin(), listed.end(), fingerprint) != listed.end()) return candidate;
        }
    }
    const SubjectSet plan(subjects.begin(), subjects.end());
    if (plan.size() < 2) return std::nullopt;

    struct Kept {
        const Candidate* candidate;
        std::size_t shared;
    };
    std::vector<Kept> kept;
    for (const auto& candidate : candidates) {
        const auto list = members(candidate);
        const SubjectSet own(list.begin(), list.end());
        const auto shared = static_cast<std::size_t>(
            std::count_if(own.begin(), own.end(), [&](const WorkspaceSubject& s) { return plan.contains(s); }));
        if (shared >= 2) kept.push_back({&candidate, shared});
    }
    std::stable_sort(kept.begin(), kept.end(), [&](const Kept& a, const Kept& b) {
        if (a.shared != b.shared) return a.shared > b.shared;
        return recency(*a.candidate) > recency(*b.candidate);
    });
    if (kept.empty()) return std::nullopt;
    return *kept.front().candidate;
}

std::optional<NamedWorkspace> best(const std::string& fingerprint, const std::vector<WorkspaceSubject>& subjects,
    const std::vector<NamedWorkspace>& candidates);

std::optional<ProvisionalWorkspaceShape> bestShape(const std::string& fingerprint,
    const std::vector<WorkspaceSubject>& subjects, const std::vector<ProvisionalWorkspaceShape>& candidates);

// The subjects of the resources, in order.
std::vector<WorkspaceSubject> subjectsOf(const std::vector<WorkspaceLaunchResource>& resources);

} // namespace NamedWorkspaceMatch
