#pragma once

#include <functional>
#include <optional>
#include <string>

// Asks for the signed-in user's access token: the callback gets a token,
// or nothing when none can be had (signed out, refresh refused). It is
// called once, on any thread.
using TokenProvider = std::function<void(std::function<void(std::optional<std::string>)>)>;
