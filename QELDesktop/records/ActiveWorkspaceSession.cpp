/*
 * Converts an active workspace session to and from JSON and filters the subjects added during a
 * session against those rejected. `to_json` writes every required field in one braced assignment
 * and then adds the optional ones. `from_json` checks for an object first and then reads each
 * field through `required` or `optionalField`. Mode and state go through raw-value tables, and
 * dates go through the WorkspaceJson helpers, so both directions use the same words and date text.
 */
#include "records/ActiveWorkspaceSession.h"

#include "records/WorkspaceJson.h"

#include <unordered_set>

using namespace JsonFields;

// Rejections go into a hash set, so each added subject costs one average constant-time lookup. A
// subject rejected once is dropped at every place it was added: added [A, B, A] with rejected [A]
// gives [B], while added [A, A] with nothing rejected gives [A, A].
std::vector<WorkspaceSubject> ActiveWorkspaceSession::effectiveAdditions() const
{
    const std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash> rejected(
        rejectedSubjects.begin(), rejectedSubjects.end());
    std::vector<WorkspaceSubject> out;
    for (const auto& subject : sessionAddedSubjects)
        if (!rejected.contains(subject)) out.push_back(subject);
    return out;
}

void to_json(nlohmann::json& json, const ActiveWorkspaceSession& session)
{
    // The braced assignment replaces whatever `json` held before. nlohmann's default object type
    // keeps keys sorted, so the order written here does not reach the output.
    json = {
        {"version", session.version},
        {"launchAttemptId", session.launchAttemptId},
        {"commitmentId", session.commitmentId},
        {"mode", WorkspaceModes::rawValue(session.mode)},
        {"state", ActiveWorkspaceStates::kRaw.raw(session.state)},
        {"startedAt", WorkspaceJson::dateText(session.startedAt)},
        {"plannedSubjects", session.plannedSubjects},
        {"openedHostKeys", session.openedHostKeys},
        {"sessionAddedSubjects", session.sessionAddedSubjects},
        {"rejectedSubjects", session.rejectedSubjects},
        {"hiddenApps", session.hiddenApps},
        {"appsLaunchedByZelkor", session.appsLaunchedByZelkor},
        {"ownedWindows", session.ownedWindows},
        {"minimizedWindows", session.minimizedWindows},
        {"askedSubjects", session.askedSubjects},
        {"proactivePromptCount", session.proactivePromptCount},
    };
    // These come after the assignment above, which would otherwise wipe them out.
    putOptional(json, "sessionId", session.sessionId);
    putOptional(json, "previousFrontmostBundleId", session.previousFrontmostBundleId);
    WorkspaceJson::putOptionalDate(json, "lastPromptAt", session.lastPromptAt);
    WorkspaceJson::putOptionalDate(json, "keptAt", session.keptAt);
}

void from_json(const nlohmann::json& json, ActiveWorkspaceSession& session)
{
    using WorkspaceJson::asList;
    // Checked first so every field lookup below runs on an object.
    requireObject(json);
    session.version = asInteger(required(json, "version"));
    session.launchAttemptId = asString(required(json, "launchAttemptId"));
    session.sessionId = optionalField(json, "sessionId", string);
    session.commitmentId = asString(required(json, "commitmentId"));
    // Mode and state are read back through raw tables, so a word outside the table does not become
    // an enum value silently.
    session.mode = WorkspaceJson::asEnum(required(json, "mode"), WorkspaceModes::kRaw);
    session.state = WorkspaceJson::asEnum(required(json, "state"), ActiveWorkspaceStates::kRaw);
    session.startedAt = WorkspaceJson::asDate(required(json, "startedAt"));
    session.plannedSubjects = asList<WorkspaceSubject>(required(json, "plannedSubjects"));
    session.openedHostKeys = asStringList(required(json, "openedHostKeys"));
    session.sessionAddedSubjects = asList<WorkspaceSubject>(required(json, "sessionAddedSubjects"));
    session.rejectedSubjects = asList<WorkspaceSubject>(required(json, "rejectedSubjects"));
    session.hiddenApps = asList<HiddenApp>(required(json, "hiddenApps"));
    session.appsLaunchedByZelkor = asStringList(required(json, "appsLaunchedByZelkor"));
    session.previousFrontmostBundleId = optionalField(json, "previousFrontmostBundleId", string);
    session.ownedWindows = asList<OwnedBrowserWindow>(required(json, "ownedWindows"));
    session.minimizedWindows = asList<MinimizedBrowserWindow>(required(json, "minimizedWindows"));
    session.askedSubjects = asList<WorkspaceSubject>(required(json, "askedSubjects"));
    // The count is read as an integer like `version`, with no range check here.
    session.proactivePromptCount = asInteger(required(json, "proactivePromptCount"));
    session.lastPromptAt = optionalField(json, "lastPromptAt", WorkspaceJson::date);
    session.keptAt = optionalField(json, "keptAt", WorkspaceJson::date);
}
