#pragma once

#include "platform/Clock.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>

// Whether a changed `remote_actions` row is a command from the user's phone
// that this desktop should carry out now, and which one. Pure.
namespace RemoteCommand {

enum class Ask {
    openPrepare, // "open_prepare": prepare a session on the commitment
    openStuck,   // "open_stuck": open the stuck flow
};

// The row's wire word for `ask`.
const char* kind(Ask ask);

// The command and its commitment id when the row comes from the phone,
// names a known kind, is not consumed, names a commitment and was created
// less than 120 s before `now` and not more than 30 s after it (a clock
// running that far ahead is not the phone's own lag).
std::optional<std::pair<Ask, std::string>> ask(const nlohmann::json& record, WallTime now);

} // namespace RemoteCommand
