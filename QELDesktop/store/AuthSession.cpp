#include "store/AuthSession.h"

#include <nlohmann/json.hpp>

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
    // at() and get<>() throw on a missing key or a wrong type: no defaults.
    s.accessToken = j.at("accessToken").get<std::string>();
    s.refreshToken = j.at("refreshToken").get<std::string>();
    s.expiresAt = j.at("expiresAt").get<double>();
    s.userId = j.at("userId").get<std::string>();
    s.email = j.at("email").get<std::string>();
}
