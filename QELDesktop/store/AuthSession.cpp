#include "store/AuthSession.h"

#include "records/JsonFields.h"

#include <nlohmann/json.hpp>

using namespace JsonFields;

void to_json(nlohmann::json& j, const AuthSession& s)
{
    j = nlohmann::json{
        {"accessToken", s.accessToken},
        {"refreshToken", s.refreshToken},
        {"expiresAt", s.expiresAt},
        {"userId", s.userId},
        {"email", s.email},
    };
}

void from_json(const nlohmann::json& j, AuthSession& s)
{
    // No defaults: a missing key or a value of another type fails the whole
    // decode (a Boolean is not a number here).
    requireObject(j);
    s.accessToken = asString(required(j, "accessToken"));
    s.refreshToken = asString(required(j, "refreshToken"));
    s.expiresAt = asNumber(required(j, "expiresAt"));
    s.userId = asString(required(j, "userId"));
    s.email = asString(required(j, "email"));
}
