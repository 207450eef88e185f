#pragma once

#include "http/ApiRequest.h"
#include "http/ApiResponse.h"
#include "platform/Clock.h"

#include <string>

class Database;
class RestHandler;
class SessionReadReplies;
class SessionStore;

// Test-only controls under /admin/v1/, off unless the settings name an
// administrator key, which every call must carry in "x-admin-key". They
// seed rows for a user (as the phone or the server would write them) and
// put a session into a state the server never reaches by itself. None of
// this is part of the client's wire.
class AdminControls {
public:
    AdminControls(Database& db, const Clock& clock, RestHandler& rest, SessionStore& sessions, SessionReadReplies& readReplies, std::string adminKey)
        : db_(db), clock_(clock), rest_(rest), sessions_(sessions), readReplies_(readReplies), adminKey_(std::move(adminKey))
    {
    }

    bool enabled() const { return !adminKey_.empty(); }
    // `subPath` is what follows /admin/v1/.
    ApiResponse handle(const std::string& subPath, const ApiRequest& request);

private:
    Database& db_;
    const Clock& clock_;
    RestHandler& rest_;
    SessionStore& sessions_;
    SessionReadReplies& readReplies_;
    std::string adminKey_;
};
