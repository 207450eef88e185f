#pragma once

#include "Json.h"
#include "auth/Caller.h"
#include "http/ApiRequest.h"
#include "http/ApiResponse.h"
#include "platform/Clock.h"

#include <string>

class Database;

// The `witness` function: share links that let a named witness follow a
// commitment. A link's token is derived from its id under a server key
// (128 bits and more), so no token is stored; revoking a link stops it at
// once. Only the owner lists or revokes.
class WitnessLinks {
public:
    static constexpr size_t kMaxNameLength = 200;

    WitnessLinks(Database& db, const Clock& clock, std::string tokenKey) : db_(db), clock_(clock), tokenKey_(std::move(tokenKey)) {}

    ApiResponse handle(const Caller& caller, const ApiRequest& request);
    std::string tokenFor(const std::string& linkId) const;

private:
    Json linkJson(const std::string& id, const std::string& name, const std::string& status) const;

    Database& db_;
    const Clock& clock_;
    std::string tokenKey_;
};
