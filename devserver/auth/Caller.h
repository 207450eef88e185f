#pragma once

#include <string>

// The signed-in user a request acts for, from a verified access token.
struct Caller {
    std::string userId;
    std::string email;
    std::string family; // the sign-in's refresh-token family
    std::string accessToken;
    long long expiresAtSeconds = 0;
};
