#pragma once

#include "backend/SupabaseClient.h"

#include <set>
#include <string>
#include <string_view>

class PanelModel;

// Which actions a commitment offers: starting a session on it, committing
// to it again, putting a set-aside one back on today, and editing it. Pure
// reads of the row and the panel model's status; a live session blocks the
// first three, never editing. Status words compare exactly.
namespace CommitmentRules {

// The statuses of a commitment that is still open: "draft", "scheduled",
// "ready", "progressed", "in_progress".
const std::set<std::string, std::less<>>& openStatuses();

bool isOpen(std::string_view status);
bool startable(const SupabaseClient::CommitmentRow& row, const PanelModel& model);
bool repeatable(const SupabaseClient::CommitmentRow& row, const PanelModel& model);
bool restorable(const SupabaseClient::CommitmentRow& row, const PanelModel& model);
// Open status; a live session does not matter.
bool editable(const SupabaseClient::CommitmentRow& row);

} // namespace CommitmentRules
