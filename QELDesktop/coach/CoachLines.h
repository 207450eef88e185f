#pragma once

#include "coach/AssistantIntent.h"
#include "coach/CoachFacts.h"
#include "commitments/CoachWrite.h"
#include "judgement/AlwaysAllow.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// The sentences that describe an act of the coach: what it is about to do
// (shown while the user is asked), what a write did, and the few shared
// lines around a confirmation. Pure apart from the two look-ups `before`
// makes through its callbacks.
namespace CoachLines {

using FactsLookup = std::function<std::optional<CoachFacts>(const std::string& commitmentId)>;
using WorkspaceNameLookup = std::function<std::optional<std::string>(const std::string& workspaceId)>;

std::string before(const AssistantIntent& intent, const FactsLookup& facts, const WorkspaceNameLookup& workspaceName);
std::string after(const CoachWrite& write, const nlohmann::json& after);

// "The result" for "outcomeStatement" and so on; any other key as it is.
std::string fieldLabel(std::string_view key);
// The coach's words above a confirmation, unless they read as if the
// change were already under way ("moving it now").
std::string lineAboveConfirmation(std::string_view say);
// The line after the drift card's always-allow answer was written.
std::string alwaysAck(const AlwaysAllow::WriteResult& result, bool yes, std::string_view label);
// The reason an always-allow act failed, without its "Not done:" lead.
std::string alwaysFailure(const AlwaysAllow::WriteResult& result);

} // namespace CoachLines
