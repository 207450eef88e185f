/*
 * Decides whether the question about the foreground may be put to the user. refuse() runs its
 * tests in a fixed order and returns the first that fails, so which reason is reported depends on
 * that order. Exclusions and dual-use sites come first, then what the user has already said or
 * been asked, then dwell, activity, a busy surface, the budget and spacing, and last the
 * classifier's outcome. isExcluded and the two host sets serve the first test.
 */
#include "workspace/model/WorkspaceSuggestion.h"

#include "platform/AppFolders.h"
#include "records/DualUse.h"
#include "workspace/model/WorkspaceExclusions.h"

namespace WorkspaceSuggestion {

const std::set<std::string, std::less<>>& blankHosts()
{
    static const std::set<std::string, std::less<>> hosts{"newtab", "about", "chrome", "edge", "localhost.localdomain"};
    return hosts;
}

const std::set<std::string, std::less<>>& transientHosts()
{
    static const std::set<std::string, std::less<>> hosts{
        "accounts.google.com",
        "login.microsoftonline.com",
        "login.live.com",
        "appleid.apple.com",
        "login.yahoo.com",
        "okta.com",
        "auth0.com",
        "onelogin.com",
        "duosecurity.com",
        "login.salesforce.com",
        "id.atlassian.com", // the code-hosting service's sign-in
    };
    return hosts;
}

bool isExcluded(const WorkspaceSubject& subject, const std::optional<std::string>& bundleId)
{
    // The program's own app id and never-hidden apps are excluded whatever the subject kind; only
    // website subjects go on to the host tests.
    if (bundleId && (*bundleId == AppFolders::kAppId || WorkspaceExclusions::neverHide().contains(*bundleId))) return true;
    if (subject.kind != WorkspaceSubject::Kind::website) return false;
    const std::string& key = subject.key;
    if (blankHosts().contains(key)) return true;
    for (const auto& host : transientHosts()) {
        if (key == host) return true;
        // Matches the host itself or any subdomain of it: "x.okta.com" matches "okta.com", while
        // "notokta.com" does not, because the character just before the suffix must be a dot.
        if (key.size() > host.size() && key.ends_with(host) && key[key.size() - host.size() - 1] == '.') return true;
    }
    return false;
}

std::optional<Refusal> refuse(const Input& input)
{
    using Outcome = ForegroundClassifier::Outcome;
    if (isExcluded(input.subject, input.bundleId)) return Refusal::excluded;
    if (input.subject.kind == WorkspaceSubject::Kind::website && DualUse::site(input.subject.key)) return Refusal::dualUse;
    if (input.alreadyPresent) return Refusal::alreadyKnown;
    if (input.rejected) return Refusal::rejected;
    if (input.alreadyAsked) return Refusal::alreadyAsked;
    // With kMinimumDwell at 25 seconds, a dwell of 24 is refused as tooBrief even when every later
    // test would pass.
    if (input.dwell < kMinimumDwell) return Refusal::tooBrief;
    if (!input.userActive) return Refusal::notActive;
    if (input.surfaceBusy) return Refusal::surfaceBusy;
    if (input.promptCount >= kBudget) return Refusal::budgetSpent;
    // An absent interval means no earlier prompt, so spacing is not checked. 300 seconds since the
    // last prompt is under kSpacing's 600 and is refused as tooSoon.
    if (input.sinceLastPrompt && *input.sinceLastPrompt < kSpacing) return Refusal::tooSoon;
    // Without a classifier outcome, passing every earlier test is enough.
    if (!input.outcome) return std::nullopt;
    if (input.outcome->flags()) return Refusal::notRelevantEnough;
    // A relevant verdict the local classifier has already settled counts as a known member, so
    // there is nothing to ask.
    if (input.outcome->source == Outcome::Source::localSettled && input.outcome->verdict == Outcome::Verdict::relevant)
        return Refusal::alreadyKnown;
    return std::nullopt;
}

} // namespace WorkspaceSuggestion
