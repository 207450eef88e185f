/*
 * Decides how a turn's batch of assistant intents runs and in what order, and lists the verb names
 * the program declares. route splits intents into weighty ones that wait for confirmation and
 * changing ones that run at once with an undo. ordered moves additions and session starts to the
 * end. declared joins fixed verb lists.
 */
#include "coach/CoachPlan.h"

#include <algorithm>
#include <iterator>

namespace {

using I = AssistantIntent;

// Acts that need confirmation; Finish counts only when it carries an outcome, so a plain finish
// falls into neither group.
bool weighty(const AssistantIntent& intent)
{
    if (const auto* finish = intent.as<I::Finish>()) return finish->outcome.has_value();
    return intent.as<I::DeleteCommitment>() || intent.as<I::EditCommitment>() || intent.as<I::MarkDone>() || intent.as<I::ForgetWorkspace>()
        || intent.as<I::MoveDone>();
}

bool changing(const AssistantIntent& intent)
{
    return intent.as<I::Reschedule>() || intent.as<I::ReorderCommitment>() || intent.as<I::AllowAlways>() || intent.as<I::SetLength>()
        || intent.as<I::SetWhere>() || intent.as<I::AddCommitment>() || intent.as<I::SetAside>() || intent.as<I::PutBack>()
        || intent.as<I::Reopen>() || intent.as<I::CreateWorkspace>() || intent.as<I::RenameWorkspace>();
}

// Sort key for ordered: starts 2, repeats and additions 1, everything else 0.
int rank(const AssistantIntent& intent)
{
    if (intent.as<I::StartSession>()) return 2;
    if (intent.as<I::RepeatCommitment>() || intent.as<I::AddCommitment>()) return 1;
    return 0;
}

const std::vector<std::string> kSessionVerbs = {"start_session", "pause", "resume", "finish", "stuck", "extend", "move_done", "next_move"};
const std::vector<std::string> kCommitmentVerbs = {"reschedule", "reschedule_clear", "reorder_commitment", "repeat_commitment",
    "edit_commitment", "delete_commitment", "set_length", "set_where", "add_commitment", "set_aside", "put_back", "mark_done", "reopen"};
const std::vector<std::string> kSubjectVerbs = {"allow_subject", "restrict_subject"};
const std::vector<std::string> kAlwaysVerbs = {"allow_always"};
const std::vector<std::string> kWorkspaceVerbs = {"add_to_workspace", "remove_from_workspace", "restore_workspace", "create_workspace",
    "rename_workspace", "forget_workspace"};
const std::vector<std::string> kDumpVerbs = {"dump_edit"};

} // namespace

CoachRoute CoachPlan::route(const std::vector<AssistantIntent>& intents, bool fullControl)
{
    // Without full control every batch goes one by one. With it, [Reschedule, MarkDone] gives
    // confirmFirst, and so does a lone MarkDone. A lone DeleteCommitment gives oneByOne, and
    // [Reschedule, SetAside] gives actNow.
    if (!fullControl || intents.empty()) return CoachRoute::oneByOne;
    if (std::any_of(intents.begin(), intents.end(), weighty)) {
        const auto& only = intents.front();
        if (intents.size() == 1 && (only.as<I::DeleteCommitment>() || only.as<I::EditCommitment>() || only.as<I::MoveDone>())) {
            return CoachRoute::oneByOne; // asks for itself on the ordinary path
        }
        return CoachRoute::confirmFirst;
    }
    if (std::any_of(intents.begin(), intents.end(), changing)) return CoachRoute::actNow;
    return CoachRoute::oneByOne;
}

std::vector<AssistantIntent> CoachPlan::ordered(std::vector<AssistantIntent> intents)
{
    // stable_sort keeps the given order within a rank, so [StartSession, AddCommitment,
    // Reschedule] becomes [Reschedule, AddCommitment, StartSession].
    std::stable_sort(intents.begin(), intents.end(), [](const AssistantIntent& a, const AssistantIntent& b) { return rank(a) < rank(b); });
    return intents;
}

std::vector<std::string> CoachVerbs::declared(bool workspace, bool dump)
{
    std::vector<std::string> out;
    // The four base lists always come first, in this order; workspace and dump verbs are appended
    // only when their flag is set.
    for (const auto* list : {&kSessionVerbs, &kCommitmentVerbs, &kSubjectVerbs, &kAlwaysVerbs}) out.insert(out.end(), list->begin(), list->end());
    if (workspace) out.insert(out.end(), kWorkspaceVerbs.begin(), kWorkspaceVerbs.end());
    if (dump) out.insert(out.end(), kDumpVerbs.begin(), kDumpVerbs.end());
    return out;
}
