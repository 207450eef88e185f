/*
 * Makes one RemoteJudgement over the backend's gate, gated calls and Supabase client, the app
 * list, the queue, a category lookup and the drift monitor. It then hands that judgement's
 * questions to the foreground classifier and the page judge, and its always-allowed list to the
 * panel's and the coach's slots. wire runs first, readWorkspaces later once the workspaces exist,
 * and fillActions fills the slots. Each forwarding callback keeps a token from the guard and, once
 * it has expired, replies at once with a fixed empty or failure value instead of reaching judging.
 */
#include "app/wiring/RemoteJudgementWiring.h"

#include "account/GatedCalls.h"
#include "account/TokenGate.h"
#include "app/AppSeams.h"
#include "app/wiring/BackendWiring.h"
#include "app/wiring/DriftWiring.h"
#include "app/wiring/JudgementWiring.h"
#include "app/wiring/WorkspaceWiring.h"
#include "backend/SupabaseClient.h"
#include "coach/AssistantActions.h"
#include "drift/DriftMonitor.h"
#include "judgement/ForegroundClassifier.h"
#include "judgement/PageJudge.h"
#include "judgement/RemoteJudgement.h"
#include "judgement/WindowText.h"
#include "panel/PanelModel.h"
#include "workspace/launch/DynamicWorkspaceController.h"
#include "workspace/launch/WorkspaceLaunchCoordinator.h"

RemoteJudgementWiring::RemoteJudgementWiring(AppSeams& seams, BackendWiring& backend, JudgementWiring& judgement, DriftWiring& drift)
    : judging(std::make_shared<RemoteJudgement>(*backend.gate, *backend.calls, *backend.supa, seams.apps, seams.queue,
          WindowText::categoryLookup(seams.categoriesOf), *drift.monitor)),
      judgement_(judgement),
      drift_(drift)
{
}

RemoteJudgementWiring::~RemoteJudgementWiring() = default;

// The two judges ask through this unit, which may be gone by then: they
// are answered ("uncertain", 0) without a request.
void RemoteJudgementWiring::wire()
{
    // Gives no id when there is no live session, when it has no commitment, or when the commitment
    // id is empty, so an empty id is never sent.
    judging->hooks.liveCommitmentId = guard_([this]() -> std::optional<std::string> {
        const auto& live = drift_.monitor->liveSession();
        if (!live || !live->commitment_id || live->commitment_id->empty()) return std::nullopt;
        return live->commitment_id;
    });
    // The token is checked before judging is read through this; when it has expired, only the
    // reply is called.
    judgement_.classifier->ask = [this, alive = guard_.alive()](const std::optional<std::string>& appName, const std::optional<std::string>& host,
                                     const std::optional<std::string>& title, const std::optional<std::string>& excerpt,
                                     ForegroundClassifier::Reply reply) {
        if (alive.expired()) return reply("uncertain", 0);
        judging->askForeground(appName, host, title, excerpt, std::move(reply));
    };
    judgement_.pageJudge->ask = [this, alive = guard_.alive()](const PageJudge::Request& request, PageJudge::Reply reply) {
        if (alive.expired()) return reply("uncertain", 0);
        judging->askPage(request, std::move(reply));
    };
}

void RemoteJudgementWiring::readWorkspaces(const WorkspaceWiring& workspaces)
{
    // Both hooks hold workspaces by reference, so that unit must outlive these hooks.
    judging->hooks.plannedWorkspace = guard_([&workspaces] { return workspaces.coordinator->active(); });
    judging->hooks.dynamicWorkspace = guard_([&workspaces] { return workspaces.dynamic->active(); });
}

// Each slot answers at once with its empty value once this unit is gone.
void RemoteJudgementWiring::fillActions(PanelModel& panel, AssistantActions& assistantActions)
{
    // One token and one remove callback are shared: the coach and the panel remove entries the
    // same way. Once the token expires, remove answers false, write answers failed() and list
    // answers an empty value.
    const auto alive = guard_.alive();
    const auto remove = [this, alive](const std::string& subject, std::function<void(bool)> completion) {
        if (alive.expired()) return completion(false);
        judging->removeAlways(subject, std::move(completion));
    };
    auto& a = assistantActions;
    a.alwaysWrite = [this, alive](const std::string& subject, const std::optional<std::string>& bundle, bool allowed,
                        std::function<void(AlwaysAllow::WriteResult)> completion) {
        if (alive.expired()) return completion(AlwaysAllow::WriteResult::failed());
        judging->writeAlways(subject, bundle, allowed, std::move(completion));
    };
    a.alwaysRemove = remove;

    auto& p = panel.actions;
    p.alwaysList = [this, alive](std::function<void(RemoteJudgement::Rows)> completion) {
        if (alive.expired()) return completion(std::nullopt);
        judging->listAlways(std::move(completion));
    };
    p.alwaysRemove = remove;
}
