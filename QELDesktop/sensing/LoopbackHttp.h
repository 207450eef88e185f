#pragma once

#include "platform/Clock.h"

#include <cstdint>
#include <optional>
#include <string>

// A plain GET to a server on this machine (127.0.0.1), blocking for at most
// the given time: for a serial queue, never the main thread. The reply is
// untrusted and capped in size.
namespace LoopbackHttp {

struct Response {
    int status = 0;
    std::string body;
};

constexpr std::size_t kMaxReply = 1 << 20;

// Nothing when the port does not answer in time or the reply is not HTTP.
std::optional<Response> get(std::uint16_t port, const std::string& path, Seconds timeout);

} // namespace LoopbackHttp
