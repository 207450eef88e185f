#pragma once

#include "account/IdentityTokenProvider.h"
#include "platform/MainQueue.h"

// Sign in with Apple as a test scripts it: available or not, and the
// credential the next request answers (nothing: cancelled).
class FakeIdentityTokenProvider final : public IdentityTokenProvider {
public:
    explicit FakeIdentityTokenProvider(MainQueue& queue) : queue_(queue) {}

    bool isAvailable = true;
    std::optional<Credential> next;
    int requests = 0;

    bool available() const override { return isAvailable; }
    void requestCredential(std::function<void(std::optional<Credential>)> completion) override
    {
        ++requests;
        auto answer = isAvailable ? next : std::nullopt;
        queue_.post([completion = std::move(completion), answer = std::move(answer)] { completion(answer); });
    }

private:
    MainQueue& queue_;
};
