#pragma once

#include <functional>
#include <optional>
#include <string>

// What the onboarding flow can ask of the program. Filled once by the
// application delegate at launch; until then every slot is empty. Main
// thread; completions run there.
struct OnboardingActions {
    using ErrorCompletion = std::function<void(std::optional<std::string> error)>;

    std::function<void(const std::string& email, ErrorCompletion)> requestCode;
    std::function<void(const std::string& email, const std::string& code, ErrorCompletion)> verifyCode;
    std::function<void(const std::string& code, ErrorCompletion)> redeemPairing;
    std::function<void(const std::string& identityToken, const std::optional<std::string>& name, ErrorCompletion)> signInWithApple;
    std::function<void(std::function<void(std::optional<std::string> state)>)> resolveAccount;
    std::function<void()> completeOnboarding;
    std::function<void()> firstRunSettled;
    std::function<void(const std::string& beat)> beatEntered;
    std::function<void(const std::string& name)> setDisplayName;
    std::function<void(const std::string& slipped, const std::string& breaks, const std::string& kind)> saveDiagnostics;
    std::function<void(std::function<void()>)> profileReady;
    std::function<void()> requestAccessibility;
    std::function<void(std::function<void(bool granted)>)> requestCalendar;
    std::function<void()> finished;
};
