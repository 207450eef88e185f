#pragma once

#include <functional>
#include <optional>
#include <string>

// Sign in with Apple: the platform's own sheet that answers an identity
// token for the backend's id_token grant, and the name the user chose to
// share. Main thread.
class IdentityTokenProvider {
public:
    struct Credential {
        std::string identityToken;
        std::optional<std::string> fullName; // only on an account's first sign-in, if shared
    };

    virtual ~IdentityTokenProvider() = default;

    // Whether this way of signing in exists here at all; when it does not,
    // the onboarding leaves its button out.
    virtual bool available() const = 0;

    // Asks the user. The completion runs once, later, on the main queue:
    // the credential, or nothing when the user cancelled, the platform
    // failed or the service is not available.
    virtual void requestCredential(std::function<void(std::optional<Credential>)> completion) = 0;
};
