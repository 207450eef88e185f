#pragma once

#include "platform/HttpTransport.h"

#include <functional>
#include <memory>
#include <string>

// One streamed request to the coach, as the session's actions use it: its
// events arrive on the main queue in order, and a stream that ends without
// its done frame (cancelled included) reports unavailable once.
class CoachStream {
public:
    struct Event {
        enum class Kind { say, done, unavailable, other };
        Kind kind = Kind::other;
        std::string text; // what was said, the done frame's data, or why it is unavailable
    };
    using OnEvent = std::function<void(const Event&)>;
    // Starts a stream of the request; none when none can be made.
    using Open = std::function<std::unique_ptr<CoachStream>(HttpRequest request, OnEvent onEvent)>;

    virtual ~CoachStream() = default;
    virtual void cancel() = 0;
};
