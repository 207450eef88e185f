/*
 * Connects the dynamic workspace controller's durable writes and the start road's removal hook to
 * writes of the commitment on the backend. A durable write first records the entries in the
 * best-matching named workspace. It then reads the commitment with a fresh token, merges the
 * entries in and writes it back under the updatedAt it read, trying once more after a conflict. A
 * removal gathers the subjects a start left out of the work and notes them on the coordinator,
 * clearing that note when the write succeeds or had nothing to change. Every callback checks the
 * unit's liveness first.
 */
#include "app/wiring/WorkspaceWritesWiring.h"

#include "account/GatedCalls.h"
#include "account/TokenGate.h"
#include "app/AppSeams.h"
#include "app/wiring/BackendWiring.h"
#include "app/wiring/CommitmentsWiring.h"
#include "app/wiring/DriftWiring.h"
#include "app/wiring/SessionWiring.h"
#include "app/wiring/WorkspaceStartWiring.h"
#include "app/wiring/WorkspaceWiring.h"
#include "backend/SupabaseClient.h"
#include "commitments/CommitmentFieldMerge.h"
#include "commitments/CommitmentService.h"
#include "drift/DriftMonitor.h"
#include "platform/MainQueue.h"
#include "platform/Uuid.h"
#include "session/SessionReader.h"
#include "session/StartRoad.h"
#include "store/FeatureFlags.h"
#include "workspace/launch/DynamicWorkspaceController.h"
#include "workspace/launch/RemovedFromWork.h"
#include "workspace/launch/WorkspaceLaunchCoordinator.h"
#include "workspace/launch/WorkspaceRecipeStore.h"
#include "workspace/model/NamedWorkspaceMatch.h"

#include <unordered_set>

namespace {

// A linear membership test using the subject's equality, so the lists keep their order and gain no
// duplicates.
bool workspaceWritesHolds(const std::vector<WorkspaceSubject>& list, const WorkspaceSubject& subject)
{
    return std::find(list.begin(), list.end(), subject) != list.end();
}

} // namespace

WorkspaceWritesWiring::WorkspaceWritesWiring(AppSeams& seams, const FeatureFlags& flags, Parts parts)
    : seams_(seams), flags_(flags), parts_(parts)
{
}

void WorkspaceWritesWiring::wire()
{
    auto& w = *parts_.workspaces.dynamic;
    // Checks the liveness token itself rather than wrapping in guard_, so that once this unit is
    // gone the caller still hears done(false).
    w.writeDurable = [this, alive = guard_.alive()](const std::string& commitmentId, const std::vector<std::string>& entries, std::function<void(bool)> done) {
        if (alive.expired()) return done(false);
        // The named workspace is updated before the backend write, whatever that write's outcome.
        rememberInNamedWorkspace(entries);
        addToCommitment(commitmentId, entries, std::move(done));
    };
    parts_.sessions.startRoad->hooks.removeFromWorkspace = guard_([this](const std::string& commitmentId, const StartPreflight&) {
        // No start recorded for this commitment means nothing to remove.
        const auto* start = parts_.starts.startFor(commitmentId);
        if (!start) return;
        const auto recipe = parts_.workspaces.store->recipe(commitmentId);
        // Begins with the subjects the recipe already lists as removed from work, or none when
        // there is no recipe or it lists none.
        auto subjects = recipe ? recipe->removedFromWork.value_or(std::vector<WorkspaceSubject>{}) : std::vector<WorkspaceSubject>{};
        // Adds the subjects the start's states show as removed, given the preflight's own subjects
        // as a set; ones already listed are skipped so no subject appears twice.
        if (start->states) {
            std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash> own(start->preflight.ownSubjects.begin(), start->preflight.ownSubjects.end());
            for (auto& subject : WorkspaceTruth::removedFromWork(*start->states, own)) {
                if (!workspaceWritesHolds(subjects, subject)) subjects.push_back(std::move(subject));
            }
        }
        // An empty list returns there without writing.
        removeFromCommitment(commitmentId, subjects);
    });
}

void WorkspaceWritesWiring::addToCommitment(const std::string& commitmentId, const std::vector<std::string>& entries, std::function<void(bool)> done)
{
    // The failure is posted to the main queue rather than called inline, so done never runs inside
    // the token gate's call.
    auto fail = [&queue = seams_.queue](std::function<void(bool)> done) { queue.post([done = std::move(done)] { done(false); }); };
    parts_.backend.gate->ensureFreshToken([this, alive = guard_.alive(), commitmentId, entries, fail, done = std::move(done)](TokenGate::TokenResult token) mutable {
        // An expired unit and a token that could not be refreshed both end with done(false).
        if (alive.expired() || !token.ok()) return fail(std::move(done));
        // first=true allows one more attempt after a write conflict.
        addToCommitmentAttempt(commitmentId, entries, token.value(), true, std::move(done));
    });
}

// One read and write; a write that lost a race reads once more and writes
// under the fresh guard, so nothing another writer saved is overwritten.
void WorkspaceWritesWiring::addToCommitmentAttempt(const std::string& commitmentId, const std::vector<std::string>& entries, const std::string& token,
    bool first, std::function<void(bool)> done)
{
    const auto alive = guard_.alive();
    parts_.backend.supa->fetchCommitmentRaw(commitmentId, token, [this, alive, commitmentId, entries, token, first, done = std::move(done)](
                                                                     std::optional<nlohmann::json> document, std::optional<std::string> updatedAt) mutable {
        // Once the unit is gone, done is dropped without being called.
        if (alive.expired()) return;
        if (!document) return done(false);
        // Entries that do not parse to a subject are left out here, but all entries still go to
        // the merge below.
        std::vector<WorkspaceSubject> subjects;
        for (const auto& entry : entries) {
            if (auto subject = WorkspaceSubject::ofEntry(entry)) subjects.push_back(std::move(*subject));
        }
        // Clears any pending removal note for these subjects before writing, so subjects added
        // back no longer count as removed from this commitment's work.
        parts_.workspaces.coordinator->clearRemovedFromWork(subjects, commitmentId);
        // When the merge reports no change, nothing is written and the add counts as done.
        if (!CommitmentFieldMerge::addToWorkspace(entries, *document)) return done(true);
        // The updatedAt from the read guards the write, so a conflict means another writer saved
        // in between.
        parts_.backend.supa->updateCommitment(commitmentId, *document, updatedAt, token,
            [this, alive, commitmentId, entries, token, first, done = std::move(done)](SupabaseClient::CommitmentWrite write) mutable {
                if (alive.expired()) return;
                switch (write) {
                case SupabaseClient::CommitmentWrite::ok:
                    // The context refresh is sent without waiting and its answer ignored; then the
                    // session reader and the drift monitor read again.
                    parts_.backend.supa->callBrain("refresh_context", nlohmann::json::object(), token, [](auto) {});
                    parts_.sessions.sessionReader->refreshSoon();
                    parts_.drift.monitor->refreshSession();
                    return done(true);
                case SupabaseClient::CommitmentWrite::conflict:
                    // Only the first conflict retries, with a fresh read; a second conflict gives
                    // up, so there are at most two reads and two writes.
                    if (first) return addToCommitmentAttempt(commitmentId, entries, token, false, std::move(done));
                    return done(false);
                case SupabaseClient::CommitmentWrite::failed: return done(false);
                }
            });
    });
}

void WorkspaceWritesWiring::removeFromCommitment(const std::string& commitmentId, const std::vector<WorkspaceSubject>& subjects)
{
    if (subjects.empty()) return;
    // The removal is noted on the coordinator before the write; the note is cleared below when the
    // write succeeds or had nothing to change, and stays after any other failure.
    parts_.workspaces.coordinator->noteRemovedFromWork(subjects, commitmentId);
    // Shared between the merge callback and the completion: set when the merge found none of the
    // subjects to remove.
    auto unchanged = std::make_shared<bool>(false);
    parts_.commitments.commitments->writeCommitmentDay(commitmentId, "", "",
        [this, alive = guard_.alive(), commitmentId, subjects, unchanged](CoachWriteResult result) {
            if (alive.expired()) return;
            if (result.ok) {
                parts_.workspaces.coordinator->clearRemovedFromWork(subjects, commitmentId);
                parts_.backend.calls->callBrainJSON("refresh_context", nlohmann::json::object(), [](auto) {});
                parts_.drift.monitor->refreshSession();
            } else if (*unchanged) {
                parts_.workspaces.coordinator->clearRemovedFromWork(subjects, commitmentId);
            }
        },
        [subjects, unchanged](nlohmann::json& document) -> std::optional<std::string> {
            // Returning nullopt lets the write go ahead; an empty string is returned instead to
            // decline it.
            if (CommitmentFieldMerge::removeFromWorkspace(subjects, document)) return std::nullopt;
            *unchanged = true;
            return std::string();
        });
}

void WorkspaceWritesWiring::rememberInNamedWorkspace(const std::vector<std::string>& entries)
{
    // Only with the explicit dynamic-workspace flag on.
    if (!flags_.workspaceDynamicExplicit()) return;
    std::vector<std::pair<std::string, WorkspaceSubject>> wanted;
    for (const auto& entry : entries) {
        if (auto subject = WorkspaceSubject::ofEntry(entry)) wanted.emplace_back(entry, std::move(*subject));
    }
    if (wanted.empty()) return;
    const auto& record = parts_.workspaces.dynamic->active();
    if (!record) return;
    auto& store = *parts_.workspaces.store;
    // Picks the named workspace that best matches the active record's planned subjects, with an
    // empty name.
    auto workspace = NamedWorkspaceMatch::best("", record->plannedSubjects, store.namedWorkspaces());
    if (!workspace) return;
    // Subjects already in the workspace, grown as entries are added so duplicates among the
    // entries are skipped too.
    std::vector<WorkspaceSubject> present;
    for (const auto& resource : workspace->resources) present.push_back(resource.subject);
    for (auto& [entry, subject] : wanted) {
        if (workspaceWritesHolds(present, subject)) continue;
        present.push_back(subject);
        // Each new resource gets a random id, the subject's display text, the raw entry, the
        // userSelected source and the clock's current time.
        workspace->resources.push_back(WorkspaceLaunchResource{Uuid::random(), subject, subject.display(), entry, std::nullopt, std::nullopt,
            WorkspaceResourceSource::userSelected, seams_.clock.now()});
    }
    // Saved whenever a workspace matched, even when every entry was already present.
    store.save(*workspace);
}
