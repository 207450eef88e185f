/*
 * Classifies the user's foreground app or web page by fixed rules against the commitment of their
 * latest guarded session. classify builds a Work from that commitment with workOf and passes it,
 * with the body, to judge, which is static and touches no store. judge tries exact signals first:
 * term matches for pages, and name or host matches for apps. Then it tries the built-in distractor
 * list, then an optional word-vector score, and otherwise falls back to uncertain.
 */
#include "functions/ForegroundRules.h"

#include "JsonRead.h"
#include "functions/Brain.h"
#include "functions/ContextActions.h"
#include "judgement/AlwaysAllow.h"
#include "judgement/WordEmbedding.h"
#include "judgement/WorkRelevance.h"
#include "platform/Utf8Text.h"
#include "session/CommitmentStore.h"
#include "session/SessionStore.h"

#include <algorithm>
#include <set>

namespace {

std::string text(const Json& object, const char* key) { return JsonRead::string(object, key).value_or(""); }

std::vector<std::string> stringsAt(const Json& data, const char* key)
{
    if (const Json* array = JsonRead::array(data, key)) return JsonRead::asStrings(*array).value_or(std::vector<std::string>{});
    return {};
}

// A host matches a site entry equal to it or to one of its parents.
bool hostMatches(const std::string& host, const std::string& entry)
{
    const std::string site = ContextActions::hostOf(entry);
    return !site.empty() && (host == site || host.ends_with("." + site));
}

bool nameMatches(const std::string& name, const std::string& entry) { return !name.empty() && name == Utf8Text::lowercased(Utf8Text::trimmed(entry)); }

// Words are whole runs of letters and numbers in the lowered text, so a term must match a full
// word: "indexes" does not match "index".
bool sharesTerm(const std::string& textToSearch, const std::set<std::string>& terms)
{
    const std::string lowered = Utf8Text::lowercased(textToSearch);
    for (const auto run : Utf8Text::letterNumberRuns(lowered)) {
        if (terms.count(std::string(run))) return true;
    }
    return false;
}

} // namespace

void ForegroundRules::registerWith(Brain& brain)
{
    brain.add("classify_foreground", [this](const BrainCall& call) { return classify(call); });
}

ForegroundRules::Work ForegroundRules::workOf(const std::string& userId)
{
    Work work;
    const auto session = sessions_.latestGuarded(userId);
    // No guarded session, a session without a commitment, or a commitment that is gone all yield
    // an empty Work: no terms, no expected entries and an empty label.
    if (!session || !session->commitmentId) return work;
    const auto commitment = commitments_.find(userId, *session->commitmentId);
    if (!commitment) return work;
    const Json& data = commitment->data;
    work.label = JsonRead::string(data, "outcomeStatement").value_or(text(data, "title"));
    work.terms = ContextActions::terms({text(data, "title"), text(data, "outcomeStatement"), text(data, "definitionOfDone")});
    work.expected = stringsAt(data, "expectedApps");
    for (const auto& site : stringsAt(data, "expectedWebsites")) work.expected.push_back(site);
    return work;
}

BrainReply ForegroundRules::classify(const BrainCall& call)
{
    const Verdict verdict = judge(call.body, workOf(call.caller.userId), words_);
    return {Json{{"verdict", verdict.verdict}, {"confidence", verdict.confidence}}, {}};
}

ForegroundRules::Verdict ForegroundRules::judge(const Json& body, const Work& work, const WordEmbedding& words)
{
    const Json* foreground = JsonRead::object(body, "foreground");
    const Json empty = Json::object();
    if (!foreground) foreground = &empty;
    const std::string appName = Utf8Text::lowercased(Utf8Text::trimmed(text(*foreground, "appName")));
    const std::string host = ContextActions::hostOf(Utf8Text::trimmed(text(*foreground, "host")));
    const std::string title = text(*foreground, "title");
    const Json* page = JsonRead::object(*foreground, "page");
    // The excerpt comes from the page when there is one, otherwise from the top level of the body.
    std::string excerpt = text(page ? *page : body, "excerpt");

    if (page) {
        const std::set<std::string> terms(work.terms.begin(), work.terms.end());
        // Example: a page with query "postgres index tuning" and the term "index" is relevant at
        // 0.8 before its kind is looked at.
        for (const char* key : {"query", "searchedFor"}) {
            if (sharesTerm(text(*page, key), terms)) return {"relevant", kPageConfidence};
        }
        if (sharesTerm(title, terms)) return {"relevant", kPageConfidence};
        const std::string kind = text(*page, "kind");
        if (kind == "feed" || kind == "home") return {"distracting", kPageConfidence};
    } else {
        std::vector<std::string> entries = stringsAt(body, "workspace");
        // The request's workspace entries come first, then the commitment's expected apps and
        // sites. Each entry is tried both as an app name and as a site.
        entries.insert(entries.end(), work.expected.begin(), work.expected.end());
        for (const auto& entry : entries) {
            if (nameMatches(appName, entry) || (!host.empty() && hostMatches(host, entry))) return {"relevant", kMatchConfidence};
        }
        // Only the foreground form reaches this check; pages rely on their kind instead.
        if ((!appName.empty() && AlwaysAllow::isBuiltInDistractor(appName, std::nullopt))
            || (!host.empty() && AlwaysAllow::isBuiltInDistractor(host, std::nullopt))) {
            return {"distracting", kMatchConfidence};
        }
    }
    if (words.available()) {
        const WorkRelevance::Work against{work.label, work.terms};
        const std::string seen = excerpt.empty() ? title : title + " " + excerpt;
        // The score doubles as the confidence, so a relevant verdict from here is at least 0.7.
        const auto score = WorkRelevance::score(words, against, WorkRelevance::Foreground{std::nullopt, std::nullopt, seen});
        if (score && *score >= kVectorsFrom) return {"relevant", *score};
    }
    return {"uncertain", kUnsure};
}
