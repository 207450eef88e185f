#include "workspace/model/WorkspaceSuggestion.h"

#include <gtest/gtest.h>

using Kind = WorkspaceSubject::Kind;
using Refusal = WorkspaceSuggestion::Refusal;
using Outcome = ForegroundClassifier::Outcome;

namespace {

// An input that passes every rule.
WorkspaceSuggestion::Input askable()
{
    WorkspaceSuggestion::Input in;
    in.subject = {Kind::website, "example.org"};
    in.bundleId = "com.google.Chrome";
    in.dwell = Seconds(30);
    in.userActive = true;
    return in;
}

TEST(WorkspaceSuggestionTest, RefusalsInTheirOrder)
{
    using Edit = void (*)(WorkspaceSuggestion::Input&);
    struct Case {
        const char* name;
        Edit edit;
        std::optional<Refusal> refusal;
    };
    const Case cases[] = {
        {"asked", [](auto&) {}, std::nullopt},
        {"own program, any title", [](auto& in) { in.bundleId = "com.halvek.qel.desktop"; in.subject = {Kind::app, "notes"}; }, Refusal::excluded},
        {"a never-hidden surface", [](auto& in) { in.bundleId = "com.apple.finder"; in.subject = {Kind::app, "finder"}; }, Refusal::excluded},
        {"the same app under another id", [](auto& in) { in.bundleId = "org.example.finder"; in.subject = {Kind::app, "finder"}; }, std::nullopt},
        {"new tab", [](auto& in) { in.subject = {Kind::website, "newtab"}; }, Refusal::excluded},
        {"a sign-in page's subdomain", [](auto& in) { in.subject = {Kind::website, "corp.okta.com"}; }, Refusal::excluded},
        {"a look-alike is not one", [](auto& in) { in.subject = {Kind::website, "notokta.com"}; }, std::nullopt},
        {"dual use", [](auto& in) { in.subject = {Kind::website, "youtube.com"}; in.dwell = Seconds(1); }, Refusal::dualUse},
        {"present before timing", [](auto& in) { in.alreadyPresent = true; in.rejected = true; in.dwell = Seconds(0); }, Refusal::alreadyKnown},
        {"rejected", [](auto& in) { in.rejected = true; in.alreadyAsked = true; }, Refusal::rejected},
        {"asked already", [](auto& in) { in.alreadyAsked = true; in.dwell = Seconds(0); }, Refusal::alreadyAsked},
        {"24.9 s", [](auto& in) { in.dwell = Seconds(24.9); in.userActive = false; }, Refusal::tooBrief},
        {"25 s", [](auto& in) { in.dwell = Seconds(25); }, std::nullopt},
        {"idle", [](auto& in) { in.userActive = false; in.surfaceBusy = true; }, Refusal::notActive},
        {"another surface", [](auto& in) { in.surfaceBusy = true; in.promptCount = 2; }, Refusal::surfaceBusy},
        {"budget", [](auto& in) { in.promptCount = 2; in.sinceLastPrompt = Seconds(1); }, Refusal::budgetSpent},
        {"599 s", [](auto& in) { in.promptCount = 1; in.sinceLastPrompt = Seconds(599); }, Refusal::tooSoon},
        {"600 s", [](auto& in) { in.promptCount = 1; in.sinceLastPrompt = Seconds(600); }, std::nullopt},
        {"flagged at 0.75", [](auto& in) { in.outcome = Outcome{Outcome::Verdict::distracting, 0.75, Outcome::Source::remote}; }, Refusal::notRelevantEnough},
        {"0.7 is asked", [](auto& in) { in.outcome = Outcome{Outcome::Verdict::distracting, 0.7, Outcome::Source::remote}; }, std::nullopt},
        {"settled relevant", [](auto& in) { in.outcome = Outcome{Outcome::Verdict::relevant, 0.2, Outcome::Source::localSettled}; }, Refusal::alreadyKnown},
        {"remote relevant", [](auto& in) { in.outcome = Outcome{Outcome::Verdict::relevant, 0.9, Outcome::Source::remote}; }, std::nullopt},
    };
    for (const auto& c : cases) {
        auto in = askable();
        c.edit(in);
        EXPECT_EQ(WorkspaceSuggestion::refuse(in), c.refusal) << c.name;
    }
    EXPECT_EQ(WorkspaceSuggestion::blankHosts().size(), 5u);
    EXPECT_EQ(WorkspaceSuggestion::transientHosts().size(), 11u);
    EXPECT_EQ(WorkspaceSuggestion::kRefusalRaw.raw(Refusal::notRelevantEnough), "notRelevantEnough");
}

} // namespace
