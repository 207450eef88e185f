#pragma once

#include "account/IdentityTokenProvider.h"

class MainQueue;

// Sign in with Apple does not exist on this platform: never available, and
// a request answers nothing. The e-mail code remains the way in.
class LiveIdentityTokenProvider final : public IdentityTokenProvider {
public:
    explicit LiveIdentityTokenProvider(MainQueue& queue) : queue_(queue) {}

    bool available() const override { return false; }
    void requestCredential(std::function<void(std::optional<Credential>)> completion) override;

private:
    MainQueue& queue_;
};
