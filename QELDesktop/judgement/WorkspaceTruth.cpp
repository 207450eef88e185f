/*
 * Pure helpers the relevance judgement calls on workspace data. They filter a stored session by
 * commitment id, build a capped, de-duplicated list of member names, and assemble the classifier's
 * JSON body from optional parts. They also match an application name against names by substring
 * and drop removed subjects from app and site lists. They share no state and work only on their
 * arguments.
 */
#include "judgement/WorkspaceTruth.h"

#include "judgement/WindowText.h"
#include "platform/Utf8Text.h"

#include <nlohmann/json.hpp>
#include <set>

namespace WorkspaceTruth {

std::optional<ActiveWorkspaceSession> record(const std::optional<ActiveWorkspaceSession>& session,
    const std::optional<std::string>& commitmentId)
{
    if (!session) return std::nullopt;
    // An absent or empty id passes any session; a given id must equal the session's exactly.
    if (!commitmentId || commitmentId->empty() || *commitmentId == session->commitmentId) return session;
    return std::nullopt;
}

std::vector<std::string> workspaceNames(const std::vector<WorkspaceSubject>& planned, const std::vector<WorkspaceSubject>& additions)
{
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (const auto* list : {&planned, &additions}) {
        for (const auto& subject : *list) {
            // Checked before each subject, so the list stops at kMaxNames even when later subjects
            // would have been blank or repeats.
            if (names.size() >= kMaxNames) return names;
            std::string name = Utf8Text::trimmed(subject.display());
            // The key is lower-cased but the stored name keeps its case, so the first spelling
            // wins: "Figma" followed by " figma " keeps only "Figma".
            if (name.empty() || !taken.insert(Utf8Text::lowercased(name)).second) continue;
            names.push_back(std::move(name));
        }
    }
    return names;
}

nlohmann::json classifyBody(const std::optional<std::string>& appName, const std::optional<std::string>& host,
    const std::optional<std::string>& title, const std::vector<std::string>& workspace, const std::optional<std::string>& excerpt)
{
    // The foreground object is always sent, as {} when all three parts are absent or empty.
    nlohmann::json foreground = nlohmann::json::object();
    if (appName && !appName->empty()) foreground["appName"] = *appName;
    if (host && !host->empty()) foreground["host"] = *host;
    if (title && !title->empty()) foreground["title"] = *title;
    nlohmann::json body{{"foreground", std::move(foreground)}};
    if (!workspace.empty()) body["workspace"] = workspace;
    if (excerpt) {
        std::string capped = WindowText::newest({*excerpt}, kExcerptCap);
        if (!capped.empty()) body["excerpt"] = std::move(capped);
    }
    return body;
}

bool appNameMatchesAnyOf(std::string_view appName, const std::vector<std::string>& names)
{
    const std::string app = Utf8Text::lowercased(Utf8Text::trimmed(appName));
    if (app.empty()) return false;
    // Example: app "code" and name "visual studio code" match through the reverse test on the next
    // lines, while app "vs" matches that name neither way, being too short to search for inside a
    // name.
    const bool longEnough = Utf8Text::length(app) >= 3;
    for (const auto& name : names) {
        if (Utf8Text::length(name) < 3) continue;
        if (name == app || app.find(name) != std::string::npos) return true;
        if (longEnough && name.find(app) != std::string::npos) return true;
    }
    return false;
}

std::pair<std::vector<std::string>, std::vector<std::string>> withoutRemoved(const std::vector<std::string>& apps,
    const std::vector<std::string>& sites, const std::vector<WorkspaceSubject>& removed)
{
    // With nothing removed both lists come back as copies.
    if (removed.empty()) return {apps, sites};
    const std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash> gone(removed.begin(), removed.end());
    const auto isGone = [&](const std::optional<WorkspaceSubject>& subject) { return subject && gone.contains(*subject); };
    std::pair<std::vector<std::string>, std::vector<std::string>> kept;
    for (const auto& text : apps)
        if (!isGone(WorkspaceSubject::ofEntry(text))) kept.first.push_back(text);
    for (const auto& text : sites) {
        std::optional<WorkspaceSubject> subject;
        // A site text that reads as a host is judged only as a website subject; otherwise it falls
        // back to the typed-word reading used for apps.
        if (const auto host = WorkspaceSubject::normalizedHost(text)) subject = WorkspaceSubject{WorkspaceSubject::Kind::website, *host};
        else subject = WorkspaceSubject::ofEntry(text);
        if (!isGone(subject)) kept.second.push_back(text);
    }
    return kept;
}

} // namespace WorkspaceTruth
