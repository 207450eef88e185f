#pragma once

#include "app/wiring/UnitGuard.h"
#include "records/WorkspaceSubject.h"

#include <functional>
#include <string>
#include <vector>

struct AppSeams;
class BackendWiring;
class CommitmentsWiring;
class DriftWiring;
class FeatureFlags;
class SessionWiring;
class WorkspaceStartWiring;
class WorkspaceWiring;

// The workspace's writes back: what the user kept for good is added to the
// commitment on the backend (and to the named workspace it came from), and
// what a start left out of the work is removed from it; each write that
// took reads the session again. Main thread; every hook and late
// completion holds this unit weakly.
class WorkspaceWritesWiring {
public:
    struct Parts {
        BackendWiring& backend;
        SessionWiring& sessions;
        CommitmentsWiring& commitments;
        DriftWiring& drift;
        WorkspaceWiring& workspaces;
        WorkspaceStartWiring& starts;
    };

    WorkspaceWritesWiring(AppSeams& seams, const FeatureFlags& flags, Parts parts);
    WorkspaceWritesWiring(const WorkspaceWritesWiring&) = delete;
    WorkspaceWritesWiring& operator=(const WorkspaceWritesWiring&) = delete;

    // Launch: the controller's durable writes and the start road's removal.
    void wire();

private:
    void addToCommitment(const std::string& commitmentId, const std::vector<std::string>& entries, std::function<void(bool)> done);
    void addToCommitmentAttempt(const std::string& commitmentId, const std::vector<std::string>& entries, const std::string& token, bool first,
        std::function<void(bool)> done);
    void removeFromCommitment(const std::string& commitmentId, const std::vector<WorkspaceSubject>& subjects);
    void rememberInNamedWorkspace(const std::vector<std::string>& entries);

    AppSeams& seams_;
    const FeatureFlags& flags_;
    Parts parts_;
    UnitGuard guard_; // last: its callbacks stop first
};
