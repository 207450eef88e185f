/*
 * Builds a start's "preparation" object from the draft. The fixed keys are always present; the
 * optional ones are added only when they carry a value.
 */
#include "records/SessionPreparationDraft.h"

#include "platform/UnixTime.h"
#include "platform/WireDevice.h"

#include <nlohmann/json.hpp>

nlohmann::json SessionPreparationDraft::payload(WallTime preparedAt) const
{
    nlohmann::json out = {
        {"version", 1},
        {"definitionOfDoneAtStart", definitionOfDone},
        {"minimumProgressAtStart", minimumProgress},
        {"semanticWorkspaceAtStart", {{"apps", apps}, {"sites", sites}}},
        {"preparedAt", UnixTime::milliseconds(preparedAt)},
        {"preparedBy", WireDevice::kDesktop},
        {"source", "edited"},
        {"workspaceMode", mode ? WorkspaceModes::rawValue(*mode) : "as_is"},
    };
    // An empty first action is left out, just like an absent one.
    if (firstAction && !firstAction->empty()) out["firstActionAtStart"] = *firstAction;
    // Zero or negative minutes are omitted, not sent.
    if (plannedMinutes && *plannedMinutes > 0) out["plannedMinutes"] = *plannedMinutes;
    if (!fingerprint.empty()) out["workspaceFingerprint"] = fingerprint;
    return out;
}
