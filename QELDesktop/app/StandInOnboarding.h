#pragma once

// Stands in until the service is built: does nothing and answers the
// empty value of its type.
// The onboarding's account chores.
class StandInOnboarding {
public:
    void refreshCalibration(bool /*force*/) {}
    void migrateOnboardProfile() {}
    void seedPhoneInvite() {}
    void closeTidyUpHint() {}
    void closeTidyUpHintIfSessionEnded() {}
    void noteGuidedIfNew() {}
    void refreshProfileAsk() {}
    void offerFirstCatchHint() {}
};
