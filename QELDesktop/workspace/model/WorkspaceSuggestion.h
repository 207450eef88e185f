#pragma once

#include "judgement/ForegroundClassifier.h"
#include "platform/Clock.h"
#include "platform/RawValueTable.h"
#include "records/WorkspaceSubject.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// Whether the question "is this part of the work?" may be put up about the
// foreground during a session: a fixed list of refusals, tested in order,
// so the question comes rarely, late enough and never about the wrong
// things. Pure; safe from any thread.
namespace WorkspaceSuggestion {

struct Input {
    WorkspaceSubject subject;
    std::optional<std::string> bundleId;
    Seconds dwell{0}; // from the first to the latest report while it stayed the watched subject
    bool userActive = false; // input less than 60 seconds ago
    bool alreadyPresent = false;
    bool alreadyAsked = false;
    bool rejected = false;
    std::int64_t promptCount = 0;
    std::optional<Seconds> sinceLastPrompt;
    bool surfaceBusy = false; // another surface holds the user's attention
    std::optional<ForegroundClassifier::Outcome> outcome;
};

enum class Refusal {
    excluded,
    dualUse,
    tooBrief,
    notActive,
    alreadyKnown,
    alreadyAsked,
    rejected,
    budgetSpent,
    tooSoon,
    surfaceBusy,
    notRelevantEnough,
};

inline constexpr RawValueTable<Refusal, 11> kRefusalRaw{{{
    {Refusal::excluded, "excluded"},
    {Refusal::dualUse, "dualUse"},
    {Refusal::tooBrief, "tooBrief"},
    {Refusal::notActive, "notActive"},
    {Refusal::alreadyKnown, "alreadyKnown"},
    {Refusal::alreadyAsked, "alreadyAsked"},
    {Refusal::rejected, "rejected"},
    {Refusal::budgetSpent, "budgetSpent"},
    {Refusal::tooSoon, "tooSoon"},
    {Refusal::surfaceBusy, "surfaceBusy"},
    {Refusal::notRelevantEnough, "notRelevantEnough"},
}}};

inline constexpr Seconds kMinimumDwell{25.0};
inline constexpr Seconds kSpacing{600.0};
inline constexpr std::int64_t kBudget = 2; // questions per session

// Keys of browsers' blank, new-tab and internal pages (5).
const std::set<std::string, std::less<>>& blankHosts();
// Sign-in and identity-provider hosts one passes through on the way to
// the work (11); their subdomains count too.
const std::set<std::string, std::less<>>& transientHosts();

// The first reason not to ask, or nothing when the question may come.
std::optional<Refusal> refuse(const Input& input);

// This program, a never-hidden surface, a blank page or a sign-in page.
bool isExcluded(const WorkspaceSubject& subject, const std::optional<std::string>& bundleId);

} // namespace WorkspaceSuggestion
