#pragma once

#include "judgement/AlwaysAllow.h"
#include "judgement/PageJudge.h"
#include "records/ActiveWorkspaceSession.h"

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class AlwaysAllowListener;
class GatedCalls;
class MainQueue;
class RunningApps;
class SupabaseClient;
class TokenGate;

// Relevance judgement's calls of the backend's planning function: the
// user's always-allow list (read, write an answer, remove an entry) and the
// two remote judging asks ("classify_foreground" for the foreground
// classifier and for the page judge).
//
// Main thread. Every operation answers exactly once, on the main queue:
// without a token at once with its empty answer and without a request; an
// ask answers ("uncertain", 0) on any failure. Owned through a shared_ptr;
// a completion that arrives after the service is gone gives the empty
// answer without touching it. Nothing here logs or keeps an excerpt: it
// lives only inside the one request it is sent with.
class RemoteJudgement : public std::enable_shared_from_this<RemoteJudgement> {
public:
    using Reply = std::function<void(const std::string& verdict, double confidence)>;
    using Rows = std::optional<std::vector<AlwaysAllow::Row>>;

    // What the classifier's ask reads of the live session, at the moment it
    // asks. Each may be left empty (none).
    struct Hooks {
        // The live session's commitment id, none without one.
        std::function<std::optional<std::string>()> liveCommitmentId;
        // The launch coordinator's and the dynamic controller's live
        // workspace; none until the workspace engine publishes one.
        std::function<std::optional<ActiveWorkspaceSession>()> plannedWorkspace;
        std::function<std::optional<ActiveWorkspaceSession>()> dynamicWorkspace;
    };

    RemoteJudgement(TokenGate& gate, GatedCalls& calls, SupabaseClient& supa, const RunningApps& apps, MainQueue& queue,
        AlwaysAllow::CategoryLookup categoryOf, AlwaysAllowListener& listener);

    Hooks hooks;

    // The list, or none when it could not be read.
    void listAlways(std::function<void(Rows)> completion);
    // Puts the subject on the list (allowed) or records that the user
    // declined it. A subject that may not go on the list is refused before
    // anything is sent.
    void writeAlways(const std::string& subject, const std::optional<std::string>& bundle, bool allowed,
        std::function<void(AlwaysAllow::WriteResult)> completion);
    // True when the backend confirmed the removal.
    void removeAlways(const std::string& subject, std::function<void(bool)> completion);

    // The two remote judging asks.
    void askForeground(const std::optional<std::string>& appName, const std::optional<std::string>& host,
        const std::optional<std::string>& title, const std::optional<std::string>& excerpt, Reply reply);
    void askPage(const PageJudge::Request& request, Reply reply);

    // The page judge's request body.
    static nlohmann::json pageBody(const PageJudge::Request& request);
    // The verdict and confidence of a reply; ("uncertain", 0) for none.
    static std::pair<std::string, double> readVerdict(const std::optional<nlohmann::json>& reply);

private:
    std::optional<std::string> runningBundle(const std::string& key) const;
    void ask(const nlohmann::json& body, Reply reply);

    TokenGate& gate_;
    GatedCalls& calls_;
    SupabaseClient& supa_;
    const RunningApps& apps_;
    MainQueue& queue_;
    AlwaysAllow::CategoryLookup categoryOf_;
    AlwaysAllowListener& listener_;
};
