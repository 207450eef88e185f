#pragma once

#include "Json.h"

#include <map>
#include <optional>
#include <string>

// Test-only: the reply one user's next session_read gives instead of the
// server's own, set through the admin controls, so a client can be driven
// through every way a reply may look. Each setting answers once; other
// users' replies are untouched. The server's thread only.
class SessionReadReplies {
public:
    struct Next {
        int status = 200;   // 200, or an error status answered instead
        Json reply = Json::object();
    };

    void set(const std::string& userId, Next next) { next_[userId] = std::move(next); }
    std::optional<Next> take(const std::string& userId)
    {
        const auto it = next_.find(userId);
        if (it == next_.end()) return std::nullopt;
        Next next = std::move(it->second);
        next_.erase(it);
        return next;
    }

private:
    std::map<std::string, Next> next_;
};
